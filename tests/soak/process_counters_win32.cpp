/*
 * Reads what another process holds, from outside it. ReadCounters asks the system first
 * (GetProcessMemoryInfo, GetGuiResources, GetProcessHandleCount) and, for each figure it gets no
 * answer for, counts for itself: the GDI handle table the PEB points at, the process's windows, or
 * its entries in the system handle list. Each fallback names its source in CounterSources.
 * ReadSteadyCounters repeats ReadCounters and keeps each figure's lowest and highest.
 * GdiTableCount and SystemHandles each keep a static buffer between calls, and HandleListCount and
 * DescribeHandles both read through SystemHandles' buffer.
 */
#include "tests/soak/process_counters_win32.h"

#include <winternl.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <vector>

namespace pavonix::soak {
namespace {

// One entry of the GDI handle table, as the system lays it out for 32-bit and
// 64-bit processes alike.
#pragma pack(push, 1)
struct GdiHandleEntry {
  uint64_t object;
  uint32_t owner;
  uint8_t extTypeAndStock;  // bit 7: a stock object
  uint8_t generation;
  uint8_t type;             // 0: unused
  uint8_t flags;
  uint64_t userPointer;
};
#pragma pack(pop)
// Packing keeps the layout at 8 + 4 + 4 + 8 = 24 bytes, so the whole table is read with a single
// copy.
static_assert(sizeof(GdiHandleEntry) == 24);
// 0x10000 entries of 24 bytes: 1,572,864 bytes are read per call.
constexpr size_t kGdiHandles = 0x10000;
// Where the PEB keeps the table's address.
constexpr size_t kGdiTableInPeb = sizeof(void*) == 8 ? 0xF8 : 0x94;

int64_t GdiTableCount(HANDLE process) {
  PROCESS_BASIC_INFORMATION basic{};
  ULONG length = 0;
  // Any nonzero status is a failure, which gives -1, the figure for "cannot be read".
  if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, &length) != 0) return -1;
  void* table = nullptr;
  SIZE_T read = 0;
  // Reads one pointer-sized value at the PEB's base plus the offset chosen for this build's
  // pointer size.
  if (!ReadProcessMemory(process, static_cast<char*>(static_cast<void*>(basic.PebBaseAddress)) + kGdiTableInPeb,
                         &table, sizeof table, &read) ||
      table == nullptr) {
    return -1;
  }
  // Static, so the 1.5 MB buffer is allocated once and reused by every call.
  static std::vector<GdiHandleEntry> entries(kGdiHandles);
  if (!ReadProcessMemory(process, table, entries.data(), entries.size() * sizeof(GdiHandleEntry), &read)) return -1;
  int64_t count = 0;
  // A used entry has a nonzero type. Bit 7 marks a stock object, which is left out. Each bool adds
  // 0 or 1.
  for (const GdiHandleEntry& e : entries) count += e.type != 0 && !(e.extTypeAndStock & 0x80);
  return count;
}

// The system's handle list, extended form.
struct HandleEntryEx {
  void* object;
  ULONG_PTR processId;
  ULONG_PTR handle;
  ULONG access;
  USHORT creatorBackTrace;
  USHORT objectType;
  ULONG attributes;
  ULONG reserved;
};
struct HandleListEx {
  ULONG_PTR count;
  ULONG_PTR reserved;
  HandleEntryEx entries[1];
};
constexpr auto kSystemExtendedHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(64);
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);

// The system's handle list, in a buffer kept from call to call; null when it
// cannot be read.
const HandleListEx* SystemHandles() {
  // Starts at 1 MB and stays at the largest size it has needed.
  static std::vector<char> buffer(1 << 20);
  NTSTATUS status;
  for (;;) {
    ULONG needed = 0;
    status = NtQuerySystemInformation(kSystemExtendedHandleInformation, buffer.data(),
                                      static_cast<ULONG>(buffer.size()), &needed);
    if (status != kInfoLengthMismatch) break;
    // The list can grow between calls, so the buffer grows at least to double and to 64 KB beyond
    // what was asked. Example: with 1 MB and 3 MB needed, it becomes 3 MB + 64 KB.
    buffer.resize(std::max<size_t>(buffer.size() * 2, needed + 65536));
  }
  if (status != 0) return nullptr;
  // Points into the static buffer. A later call may resize the buffer and leave this pointer
  // dangling.
  return reinterpret_cast<const HandleListEx*>(buffer.data());
}

int64_t HandleListCount(DWORD processId) {
  const HandleListEx* list = SystemHandles();
  if (list == nullptr) return -1;
  int64_t count = 0;
  for (ULONG_PTR i = 0; i < list->count; ++i) count += list->entries[i].processId == processId;
  return count;
}

struct WindowCount {
  DWORD processId;
  int64_t count;
};

BOOL CALLBACK CountChild(HWND hwnd, LPARAM param) {
  auto* c = reinterpret_cast<WindowCount*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  c->count += owner == c->processId;
  return TRUE;
}

// Counts the window, then every descendant that EnumChildWindows reaches. Returning TRUE keeps the
// enumeration going.
BOOL CALLBACK CountTop(HWND hwnd, LPARAM param) {
  CountChild(hwnd, param);
  EnumChildWindows(hwnd, CountChild, param);
  return TRUE;
}

int64_t WindowsOfProcess(DWORD processId) {
  WindowCount c{processId, 0};
  EnumWindows(CountTop, reinterpret_cast<LPARAM>(&c));
  // EnumWindows skips message-only windows. FindWindowExA under HWND_MESSAGE walks them, each call
  // starting after the h it is given.
  for (HWND h = nullptr; (h = FindWindowExA(HWND_MESSAGE, h, nullptr, nullptr)) != nullptr;) CountTop(h, reinterpret_cast<LPARAM>(&c));
  return c.count;
}

int64_t ThreadsOfProcess(DWORD processId) {
  // The snapshot holds every thread in the system, so they are filtered by owner.
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int64_t count = 0;
  if (Thread32First(snapshot, &entry)) {
    do {
      count += entry.th32OwnerProcessID == processId;
    } while (Thread32Next(snapshot, &entry));
  }
  CloseHandle(snapshot);
  return count;
}

// GetGuiResources, or -1 where the system does not count.
int64_t GuiResources(HANDLE process, DWORD what) {
  // Without clearing, a leftover error would make a genuine count of 0 read as "not counted".
  SetLastError(0);
  const DWORD n = GetGuiResources(process, what);
  if (n == 0 && GetLastError() != 0) return -1;
  return n;
}

// What NtQueryObject says of a handle: its kind (2) and its name (1), both as
// a UNICODE_STRING at the start of the answer.
std::string ObjectText(HANDLE handle, int what) {
  alignas(8) char buffer[4096];
  ULONG length = 0;
  if (NtQueryObject(handle, static_cast<OBJECT_INFORMATION_CLASS>(what), buffer, sizeof buffer, &length) != 0) {
    return {};
  }
  const auto* text = reinterpret_cast<const UNICODE_STRING*>(buffer);
  if (text->Buffer == nullptr || text->Length == 0) return {};
  char narrow[1024] = {};
  // Length is in bytes, so dividing by 2 gives the wide characters. Leaving one byte out of the
  // zeroed array keeps the result terminated.
  WideCharToMultiByte(CP_UTF8, 0, text->Buffer, text->Length / 2, narrow, sizeof narrow - 1, nullptr, nullptr);
  return narrow;
}

}  // namespace

std::map<uint64_t, std::string> DescribeHandles(HANDLE process, DWORD processId) {
  std::map<uint64_t, std::string> handles;
  const HandleListEx* list = SystemHandles();
  if (list == nullptr) return handles;
  for (ULONG_PTR i = 0; i < list->count; ++i) {
    const HandleEntryEx& e = list->entries[i];
    if (e.processId != processId) continue;
    std::string text = "?";
    HANDLE copy = nullptr;
    // The handle is only valid inside the other process, so a copy in this process is what gets
    // queried. This needs PROCESS_DUP_HANDLE, and without it the text stays "?".
    if (DuplicateHandle(process, reinterpret_cast<HANDLE>(e.handle), GetCurrentProcess(), &copy, 0, FALSE,
                        DUPLICATE_SAME_ACCESS)) {
      text = ObjectText(copy, 2);
      const std::string name = ObjectText(copy, 1);
      if (!name.empty()) text += " " + name;
      CloseHandle(copy);
    }
    handles[e.handle] = text;
  }
  return handles;
}

ProcessCounters ReadCounters(HANDLE process, DWORD processId, CounterSources* sources) {
  ProcessCounters c;
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
    // Wine fills the commit charge (PagefileUsage) but not PrivateUsage; on
    // Windows the two are the same figure.
    c.privateBytes = static_cast<int64_t>(memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage);
    c.workingSet = static_cast<int64_t>(memory.WorkingSetSize);
  }

  CounterSources s;
  c.gdiObjects = GuiResources(process, GR_GDIOBJECTS);
  s.gdi = "GetGuiResources";
  // GuiResources gives -1 where the call is not supported, and that case switches to the table
  // count.
  if (c.gdiObjects < 0) {
    c.gdiObjects = GdiTableCount(process);
    s.gdi = "the process's GDI handle table (no GetGuiResources)";
  }
  c.userObjects = GuiResources(process, GR_USEROBJECTS);
  s.user = "GetGuiResources";
  if (c.userObjects < 0) {
    c.userObjects = WindowsOfProcess(processId);
    s.user = "the process's windows (no GetGuiResources)";
  }
  DWORD handles = 0;
  // A count of 0 is taken as no answer, because a live process holds handles.
  if (GetProcessHandleCount(process, &handles) && handles > 0) {
    c.handles = handles;
    s.handles = "GetProcessHandleCount";
  } else {
    c.handles = HandleListCount(processId);
    s.handles = "the system's handle list (GetProcessHandleCount says 0)";
  }
  // There is no fallback here: -1 only if the thread snapshot fails.
  c.threads = ThreadsOfProcess(processId);
  if (sources) *sources = s;
  return c;
}

ProcessCounters ReadSteadyCounters(HANDLE process, DWORD processId, DWORD span, DWORD interval,
                                   ProcessCounters* largest) {
  ProcessCounters low = ReadCounters(process, processId);
  ProcessCounters high = low;
  // Readings of -1 are ignored. A lowest still at -1 from the first reading takes the first valid
  // value. max suffices for the highest because -1 is below every valid figure.
  const auto keep = [](int64_t& lowest, int64_t& highest, int64_t value) {
    if (value < 0) return;
    if (lowest < 0 || value < lowest) lowest = value;
    highest = std::max(highest, value);
  };
  // The first reading happens before the loop. Example: span 2000 and interval 200 give readings
  // at 200 through 1800, nine more, ten in all.
  for (DWORD waited = interval; waited < span; waited += interval) {
    Sleep(interval);
    const ProcessCounters c = ReadCounters(process, processId);
    keep(low.privateBytes, high.privateBytes, c.privateBytes);
    keep(low.workingSet, high.workingSet, c.workingSet);
    keep(low.gdiObjects, high.gdiObjects, c.gdiObjects);
    keep(low.userObjects, high.userObjects, c.userObjects);
    keep(low.handles, high.handles, c.handles);
    keep(low.threads, high.threads, c.threads);
  }
  if (largest) *largest = high;
  return low;
}

std::vector<DWORD> ProcessesNamed(const std::string& name) {
  std::vector<DWORD> ids;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  if (Process32First(snapshot, &entry)) {
    do {
      // Compares szExeFile, the executable's file name, without regard to case.
      if (lstrcmpiA(entry.szExeFile, name.c_str()) == 0) ids.push_back(entry.th32ProcessID);
    } while (Process32Next(snapshot, &entry));
  }
  CloseHandle(snapshot);
  return ids;
}

}  // namespace pavonix::soak
