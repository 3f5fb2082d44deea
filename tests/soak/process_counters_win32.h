// What a long-running process holds, read from another process: its private
// memory, its GDI and USER objects, its handles and its threads.
//
// On Windows the system counts these (GetProcessMemoryInfo, GetGuiResources,
// GetProcessHandleCount).  Wine 8 answers GetGuiResources with
// ERROR_CALL_NOT_IMPLEMENTED and GetProcessHandleCount with 0, so where the
// system does not count, the counters count for themselves:
// - GDI objects: the used, non-stock entries of the process's GDI handle table
//   (the table its PEB names, which Wine keeps per process);
// - USER objects: the process's windows (top-level, message-only and their
//   descendants), the USER objects a show creates; menus, cursors and hooks are
//   not counted there;
// - handles: the process's entries in the system's handle list.
// Each counter says where its figures come from.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pavonix::soak {

struct ProcessCounters {
  int64_t privateBytes = -1;  // the commit charge (Wine: anonymous resident memory)
  int64_t workingSet = -1;
  int64_t gdiObjects = -1;
  int64_t userObjects = -1;
  int64_t handles = -1;
  int64_t threads = -1;
};

// Where each figure came from, for the report.
struct CounterSources {
  std::string gdi;
  std::string user;
  std::string handles;
};

// process: opened with PROCESS_QUERY_INFORMATION | PROCESS_VM_READ.  A figure
// that cannot be read stays -1.
ProcessCounters ReadCounters(HANDLE process, DWORD processId, CounterSources* sources = nullptr);

// The smallest of each figure over readings taken every interval within span:
// what the process holds for good, without what it holds for a moment (a slide
// being decoded, a file open for a read).
ProcessCounters ReadSteadyCounters(HANDLE process, DWORD processId, DWORD span, DWORD interval,
                                   ProcessCounters* largest = nullptr);

// The handles a process holds, by value, each with its kind and, where it has one,
// its name ("File \\Device\\...", "Event", "Thread"): what a growing handle count
// holds.  Empty where the system's handle list cannot be read.
std::map<uint64_t, std::string> DescribeHandles(HANDLE process, DWORD processId);

// The process ids whose executable's file name is name (no folder), compared
// without regard to case.
std::vector<DWORD> ProcessesNamed(const std::string& name);

}  // namespace pavonix::soak
