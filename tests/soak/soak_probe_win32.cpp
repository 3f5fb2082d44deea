// soak_probe: the Windows side of scripts/soak.  It runs the real screensaver for
// a long time, or starts and ends it many times, and watches what the process
// holds meanwhile (process_counters_win32.h).
//
//   soak_probe show --scr FILE --seconds N [--every S] [--samples FILE] [--handles FILE]
//       Starts FILE /s, samples its counters every S seconds (default 30) for N
//       seconds, then ends the show with a key and checks that it ended (exit
//       code 0) with the screensaver state and its cursor restored.  Memory is
//       read every 100 ms; a sample gives the least and the most since the one
//       before (the least is what the show holds for good, without a slide's
//       picture).  The objects of a sample are the least of readings over two
//       seconds (without a file open for a moment).  With PAVONIX_FRAME_LOG set
//       (the show writes that log) each sample also counts the transitions the
//       log holds so far.  Samples go to stdout and, as tab-separated lines, to
//       the samples file; the handles the show holds at each sample, with their
//       kinds and names, to the handles file.
//   soak_probe preview-loop --scr FILE --count N
//       A host window opens the preview (FILE /p <area>) and closes it, N times,
//       alternately by closing the preview window and by destroying the area.
//       Each preview must end by itself with code 0; afterwards no process of
//       FILE's name may be left, and the host's own handles, GDI and USER
//       objects must not have grown after the first ten rounds.
//   soak_probe show-loop --scr FILE --count N
//       Starts the show and ends it with a key, N times, each after a different
//       short while: the screensaver state must be set while it runs and cleared
//       after, and the show's cursor hidden while it runs and shown again before
//       its window goes.
//   soak_probe counters
//       Checks the counters themselves against a child process that makes a
//       known number of each object.
//
// Exit codes: 0 pass, 1 a check failed, 2 bad usage.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/transitions/frame_log.h"
#include "tests/soak/process_counters_win32.h"
#include "tests/wine/e2e_support_win32.h"

namespace pavonix::soak {
namespace {

using namespace std::chrono_literals;
using e2e::Process;

constexpr char kShowClass[] = "PavonixFullScreen";

struct Args {
  std::map<std::string, std::string> values;
  std::string Get(const std::string& key, const std::string& fallback = {}) const {
    const auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  }
  int64_t Number(const std::string& key, int64_t fallback) const {
    const std::string text = Get(key);
    return text.empty() ? fallback : std::strtoll(text.c_str(), nullptr, 10);
  }
};

void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

double Mb(int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// The show's cursor, seen from this thread once it shares the show's input
// state (AttachThreadInput): the display count, read by a pair of calls that
// cancel out.
int CursorCount() {
  const int count = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  return count;
}

// The transitions a frame log holds so far: complete ones (frame 20 written) on
// the primary, whose count tells when the show has been through its cycle of
// slides and effects (every monitor's thread goes through its own at the same
// pace), and all frames of every monitor.
struct LogProgress {
  int64_t transitions = 0;
  int64_t frames = 0;
};

LogProgress ReadLogProgress(const std::string& path) {
  LogProgress p;
  if (path.empty()) return p;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    const FrameLogLine read = ParseFrameLogLine(line);
    if (read.kind != FrameLogLine::Frame) continue;
    ++p.frames;
    p.transitions += read.frame.frame == 20 && read.frame.monitor == 0;
  }
  return p;
}

// Ends a running show with a key, as a user would, and checks what the show
// must give back: the screensaver state and the cursor.  Returns the problems
// found (empty: none).
std::vector<std::string> EndShowByKey(Process& process, HWND window, std::chrono::milliseconds timeout) {
  std::vector<std::string> problems;
  if (!e2e::ScreensaverRunning()) problems.push_back("the screensaver state was not set while the show ran");
  const DWORD showThread = GetWindowThreadProcessId(window, nullptr);
  const bool attached = AttachThreadInput(GetCurrentThreadId(), showThread, TRUE) != FALSE;
  if (!attached) problems.push_back("cannot share the show's input state to read its cursor");
  if (attached && CursorCount() >= 0) problems.push_back("the cursor was showing while the show ran");

  PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
  // The show shows its cursor again before its window goes: a count of 0 or more
  // read while the window still exists.
  bool restored = false;
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (attached && process.Running() && std::chrono::steady_clock::now() < until) {
    const int count = CursorCount();
    if (!IsWindow(window)) break;
    if (count >= 0) {
      restored = true;
      break;
    }
  }
  const int code = process.WaitExit(timeout);
  if (attached) AttachThreadInput(GetCurrentThreadId(), showThread, FALSE);
  if (code != 0) problems.push_back("the show ended with code " + std::to_string(code));
  if (attached && !restored) problems.push_back("the cursor was not shown again before the show's window went");
  if (e2e::ScreensaverRunning()) problems.push_back("the screensaver state was not cleared");
  return problems;
}

// ---------------------------------------------------------------------------------
// show

// The least and the most memory seen over a period.
struct MemoryRange {
  int64_t leastPrivate = -1;
  int64_t mostPrivate = -1;
  int64_t leastWorkingSet = -1;
  void Take(int64_t privateBytes, int64_t workingSet) {
    if (privateBytes >= 0 && (leastPrivate < 0 || privateBytes < leastPrivate)) leastPrivate = privateBytes;
    mostPrivate = std::max(mostPrivate, privateBytes);
    if (workingSet >= 0 && (leastWorkingSet < 0 || workingSet < leastWorkingSet)) leastWorkingSet = workingSet;
  }
  void Read(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX m{};
    m.cb = sizeof m;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof m)) return;
    Take(static_cast<int64_t>(m.PrivateUsage ? m.PrivateUsage : m.PagefileUsage),
         static_cast<int64_t>(m.WorkingSetSize));
  }
};

void PrintSampleHeader() {
  Print("%7s %11s %9s %9s %9s %6s %6s %8s %8s\n", "minutes", "transitions", "priv min", "priv max", "ws min", "GDI",
        "USER", "handles", "threads");
}

int RunShow(const Args& args) {
  const std::string scr = args.Get("--scr");
  const int64_t seconds = args.Number("--seconds", 0);
  const int64_t every = args.Number("--every", 30);
  if (scr.empty() || seconds <= 0 || every <= 2) {
    std::fprintf(stderr, "show: needs --scr FILE and --seconds N (and --every S above 2)\n");
    return 2;
  }
  const char* frameLog = std::getenv(kFrameLogVariable);
  const std::string logPath = frameLog ? frameLog : "";
  std::FILE* samples = nullptr;
  if (!args.Get("--samples").empty()) {
    samples = std::fopen(args.Get("--samples").c_str(), "wb");
    if (!samples) {
      std::fprintf(stderr, "show: cannot write %s\n", args.Get("--samples").c_str());
      return 1;
    }
    std::fprintf(samples,
                 "# seconds\ttransitions\tframes\tprivate_kb\tprivate_max_kb\tworking_set_kb\tgdi\tuser\thandles\t"
                 "threads\tunnamed_sync\n");
  }

  std::FILE* handlesOut = nullptr;
  if (!args.Get("--handles").empty()) handlesOut = std::fopen(args.Get("--handles").c_str(), "wb");

  Process process("\"" + scr + "\" /s");
  const HWND window = e2e::WaitForWindow(process.Id(), kShowClass, 30s);
  if (window == nullptr) {
    Print("FAIL the show's window did not come\n");
    return 1;
  }
  // PROCESS_DUP_HANDLE: a handle more is copied here to ask what kind of object it is.
  const HANDLE handle =
      OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_DUP_HANDLE, FALSE, process.Id());
  if (handle == nullptr) {
    Print("FAIL cannot open the show's process (error %lu)\n", GetLastError());
    return 1;
  }
  CounterSources sources;
  ReadCounters(handle, process.Id(), &sources);
  Print("counters: GDI from %s; USER from %s; handles from %s\n", sources.gdi.c_str(), sources.user.c_str(),
        sources.handles.c_str());
  Print("each sample: memory as the least and the most of readings every 100 ms since the sample before;\n"
        "the other figures as the least of readings over 2 s (what the show holds for good, not a file open\n"
        "for a moment)\n");
  PrintSampleHeader();

  const auto start = std::chrono::steady_clock::now();
  bool alive = true;
  MemoryRange memory;
  // The handles at the sample with the fewest so far, to say what a growing
  // count holds.
  int64_t fewestHandles = -1;
  std::map<uint64_t, std::string> fewestHandlesHeld;
  for (int64_t at = 0; at <= seconds; at += every) {
    // Wait for the sample's time, reading the memory meanwhile: a slide's
    // picture is held for a moment in every pass (and a screen-sized one is kept
    // for the next slide until a larger one comes), so what the show holds for
    // good is the least it held over the period.
    const auto due = start + std::chrono::seconds(at);
    while (std::chrono::steady_clock::now() < due && (alive = process.Running())) {
      memory.Read(handle);
      e2e::PumpMessages(100ms);
    }
    if (!alive || !(alive = process.Running())) break;
    const std::map<uint64_t, std::string> heldBefore = DescribeHandles(handle, process.Id());
    ProcessCounters high;
    const ProcessCounters c = ReadSteadyCounters(handle, process.Id(), 2000, 200, &high);
    memory.Take(c.privateBytes, c.workingSet);
    memory.Take(high.privateBytes, high.workingSet);
    const LogProgress log = ReadLogProgress(logPath);
    // Unnamed events and semaphores: a std::mutex makes its wait event the
    // first time two threads contend for it, a std::condition_variable its two
    // semaphores the first time a thread waits on it, and both keep them for
    // their life, so these may come late in a long show without anything
    // leaking; the judge counts them apart.  Those seen at the start or at the
    // end of the steady read count: one that the show closes and makes again
    // (it keeps its value) may be missing from one of the two lists, and
    // counting it out then would read as another handle held.  -1 where the
    // kinds of the handles cannot be read.
    const std::map<uint64_t, std::string> held = DescribeHandles(handle, process.Id());
    std::set<uint64_t> sync;
    bool kindsKnown = false;
    for (const auto* list : {&heldBefore, &held}) {
      for (const auto& [value, text] : *list) {
        kindsKnown = kindsKnown || (text != "?" && !text.empty());
        if (text == "Event" || text == "Semaphore") sync.insert(value);
      }
    }
    const int64_t unnamedSync = kindsKnown ? static_cast<int64_t>(sync.size()) : -1;
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Print("%7.2f %11" PRId64 " %9.1f %9.1f %9.1f %6" PRId64 " %6" PRId64 " %8" PRId64 " %8" PRId64 "\n", t / 60,
          log.transitions, Mb(memory.leastPrivate), Mb(memory.mostPrivate), Mb(memory.leastWorkingSet),
          c.gdiObjects, c.userObjects, c.handles, c.threads);
    if (samples) {
      std::fprintf(samples,
                   "%.1f\t%" PRId64 "\t%" PRId64 "\t%" PRId64 "\t%" PRId64 "\t%" PRId64 "\t%" PRId64 "\t%" PRId64
                   "\t%" PRId64 "\t%" PRId64 "\t%" PRId64 "\n",
                   t, log.transitions, log.frames, memory.leastPrivate / 1024, memory.mostPrivate / 1024,
                   memory.leastWorkingSet / 1024, c.gdiObjects, c.userObjects, c.handles, c.threads, unnamedSync);
      std::fflush(samples);
    }
    memory = MemoryRange{};
    if (handlesOut) {
      std::fprintf(handlesOut, "== %.2f minutes: %" PRId64 " handles (least over 2 s)\n", t / 60, c.handles);
      for (const auto& [value, text] : held) {
        std::fprintf(handlesOut, "%#llx %s\n", static_cast<unsigned long long>(value), text.c_str());
      }
      std::fflush(handlesOut);
    }
    if (c.handles >= 0 && (fewestHandles < 0 || c.handles < fewestHandles)) {
      fewestHandles = c.handles;
      fewestHandlesHeld = held;
    } else if (c.handles > fewestHandles) {
      for (const auto& [value, text] : held) {
        if (!fewestHandlesHeld.count(value)) {
          Print("        a handle more: %#llx %s\n", static_cast<unsigned long long>(value), text.c_str());
        }
      }
    }
  }
  CloseHandle(handle);
  if (samples) std::fclose(samples);
  if (handlesOut) std::fclose(handlesOut);
  if (!alive) {
    Print("FAIL the show ended by itself during the run (exit code %d)\n", process.WaitExit(1s));
    return 1;
  }
  const std::vector<std::string> problems = EndShowByKey(process, window, 15s);
  for (const std::string& p : problems) Print("FAIL at the end: %s\n", p.c_str());
  if (problems.empty()) Print("ok   ended by a key: exit code 0, screensaver state and cursor restored\n");
  return problems.empty() ? 0 : 1;
}

// ---------------------------------------------------------------------------------
// preview-loop

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A stand-in for the Display Properties dialog: a window with a preview area.
class PreviewHost {
 public:
  PreviewHost() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "SoakPreviewHost";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    RegisterClassA(&wc);
    dialog_ = CreateWindowA("SoakPreviewHost", "Display Properties", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400,
                            300, nullptr, nullptr, wc.hInstance, nullptr);
    NewArea();
  }
  ~PreviewHost() { DestroyWindow(dialog_); }
  // A new preview area in place of the old one.
  void NewArea() {
    if (area_) DestroyWindow(area_);
    area_ = CreateWindowA("SoakPreviewHost", "", WS_CHILD | WS_VISIBLE, 40, 30, 152, 112, dialog_, nullptr,
                          GetModuleHandleA(nullptr), nullptr);
  }
  HWND Area() const { return area_; }

 private:
  HWND dialog_ = nullptr;
  HWND area_ = nullptr;
};

struct OwnCounters {
  int64_t handles, gdi, user;
};

OwnCounters ReadOwn() {
  const ProcessCounters c = ReadCounters(GetCurrentProcess(), GetCurrentProcessId());
  return {c.handles, c.gdiObjects, c.userObjects};
}

int RunPreviewLoop(const Args& args) {
  const std::string scr = args.Get("--scr");
  const int64_t count = args.Number("--count", 200);
  if (scr.empty() || count < 1) {
    std::fprintf(stderr, "preview-loop: needs --scr FILE and --count N\n");
    return 2;
  }
  constexpr int64_t kWarmUp = 10;
  PreviewHost host;
  int failures = 0;
  OwnCounters warm{};
  int64_t slowest = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int64_t round = 1; round <= count; ++round) {
    const auto roundStart = std::chrono::steady_clock::now();
    Process process("\"" + scr + "\" /p " + std::to_string(reinterpret_cast<INT_PTR>(host.Area())));
    HWND preview = nullptr;
    if (!e2e::WaitUntil(
            [&] { return (preview = GetWindow(host.Area(), GW_CHILD)) != nullptr && IsWindowVisible(preview); },
            15s)) {
      Print("FAIL round %" PRId64 ": no preview window in the area\n", round);
      ++failures;
      process.Kill();
      continue;
    }
    // Closed at a different moment each round: while the first slide decodes,
    // during a transition, in the pause.
    e2e::PumpMessages(std::chrono::milliseconds(50 * (round % 13)));
    const bool byClose = round % 2 == 1;
    if (byClose) {
      PostMessageA(preview, WM_CLOSE, 0, 0);
    } else {
      host.NewArea();
    }
    const int code = process.WaitExit(10s);
    if (code != 0) {
      Print("FAIL round %" PRId64 " (%s): the preview %s\n", round, byClose ? "closed" : "area destroyed",
            code < 0 ? "did not end within 10 s" : ("ended with code " + std::to_string(code)).c_str());
      ++failures;
    }
    if (byClose) host.NewArea();
    slowest = std::max<int64_t>(
        slowest, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - roundStart)
                     .count());
    if (round == std::min(kWarmUp, count)) warm = ReadOwn();
  }
  e2e::PumpMessages(500ms);
  const OwnCounters end = ReadOwn();
  const double secondsAll = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Print("preview loop: %" PRId64 " rounds in %.1f s (slowest round %" PRId64 " ms), %d failed\n", count, secondsAll,
        slowest, failures);
  Print("host after round %" PRId64 ": %" PRId64 " handles, %" PRId64 " GDI, %" PRId64 " USER; at the end: %" PRId64
        " handles, %" PRId64 " GDI, %" PRId64 " USER\n",
        std::min(kWarmUp, count), warm.handles, warm.gdi, warm.user, end.handles, end.gdi, end.user);
  bool ok = failures == 0;
  if (end.handles > warm.handles || end.gdi > warm.gdi || end.user > warm.user) {
    Print("FAIL the host's own handles or objects grew\n");
    ok = false;
  }
  std::string name = scr;
  if (const size_t slash = name.find_last_of("\\/"); slash != std::string::npos) name.erase(0, slash + 1);
  // A preview that ended has gone from the process list within a moment.
  std::vector<DWORD> left;
  e2e::WaitUntil([&] { return (left = ProcessesNamed(name)).empty(); }, 5s);
  if (!left.empty()) {
    Print("FAIL %d preview process(es) left over (%s)\n", static_cast<int>(left.size()), name.c_str());
    ok = false;
  }
  Print(ok ? "ok   preview loop: every preview ended, none left over, the host's handles and objects stable\n"
           : "FAIL preview loop\n");
  return ok ? 0 : 1;
}

// ---------------------------------------------------------------------------------
// show-loop

int RunShowLoop(const Args& args) {
  const std::string scr = args.Get("--scr");
  const int64_t count = args.Number("--count", 100);
  if (scr.empty() || count < 1) {
    std::fprintf(stderr, "show-loop: needs --scr FILE and --count N\n");
    return 2;
  }
  int failures = 0;
  int64_t slowest = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int64_t round = 1; round <= count; ++round) {
    const auto roundStart = std::chrono::steady_clock::now();
    Process process("\"" + scr + "\" /s");
    const HWND window = e2e::WaitForWindow(process.Id(), kShowClass, 30s);
    if (window == nullptr || !e2e::WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 10s)) {
      Print("FAIL round %" PRId64 ": the show's window did not come\n", round);
      ++failures;
      continue;
    }
    // Ended at a different moment each round: at once, while a slide decodes,
    // during a transition.
    e2e::PumpMessages(std::chrono::milliseconds(100 * (round % 17)));
    const std::vector<std::string> problems = EndShowByKey(process, window, 10s);
    for (const std::string& p : problems) Print("FAIL round %" PRId64 ": %s\n", round, p.c_str());
    failures += problems.empty() ? 0 : 1;
    slowest = std::max<int64_t>(
        slowest, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - roundStart)
                     .count());
  }
  const double secondsAll = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Print("show loop: %" PRId64 " starts and ends by a key in %.1f s (slowest round %" PRId64 " ms), %d failed\n", count,
        secondsAll, slowest, failures);
  Print(failures ? "FAIL show loop\n"
                 : "ok   show loop: the screensaver state and the cursor restored every time, exit code 0\n");
  return failures ? 1 : 0;
}

// ---------------------------------------------------------------------------------
// counters

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

DWORD WINAPI Idle(void*) {
  Sleep(INFINITE);
  return 0;
}

// The child of the self-check: n of each object, then it waits to be ended.
int RunCountersChild(int n) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "SoakCounted";
  RegisterClassA(&wc);
  for (int i = 0; i < n; ++i) {
    CreateSolidBrush(RGB(i, 0, 0));
    CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CreateWindowA("SoakCounted", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    CreateThread(nullptr, 0, Idle, nullptr, 0, nullptr);
  }
  if (void* block = VirtualAlloc(nullptr, static_cast<SIZE_T>(n) << 20, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {
    std::memset(block, 1, static_cast<size_t>(n) << 20);
  }
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}

int RunCounters() {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  // The same child with 0 and with 40 of everything: the counters must differ by
  // 40 objects of each kind, 80 handles (an event and a thread each) and 40 MB
  // or more.  Two children alike differ by a handle or so of their start-up.
  ProcessCounters seen[2];
  const int made[2] = {0, 40};
  CounterSources sources;
  for (int i = 0; i < 2; ++i) {
    Process child("\"" + std::string(self) + "\" counters-child " + std::to_string(made[i]));
    const HANDLE handle = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, child.Id());
    // Ready once its threads are all there.
    e2e::WaitUntil([&] { return ReadCounters(handle, child.Id()).threads >= made[i] + 1; }, 10s);
    e2e::PumpMessages(500ms);
    seen[i] = ReadCounters(handle, child.Id(), &sources);
    CloseHandle(handle);
    child.Kill();
  }
  struct Row {
    const char* what;
    int64_t without, with, least;
  };
  const Row rows[] = {
      {"GDI objects", seen[0].gdiObjects, seen[1].gdiObjects, 40},
      {"USER objects", seen[0].userObjects, seen[1].userObjects, 40},
      {"handles", seen[0].handles, seen[1].handles, 78},
      {"threads", seen[0].threads, seen[1].threads, 40},
      {"private MB", seen[0].privateBytes >> 20, seen[1].privateBytes >> 20, 40},
  };
  bool ok = true;
  Print("sources: GDI %s; USER %s; handles %s\n", sources.gdi.c_str(), sources.user.c_str(), sources.handles.c_str());
  for (const Row& r : rows) {
    const bool good = r.without >= 0 && r.with - r.without >= r.least;
    Print("%s %-12s without %6" PRId64 ", with 40 of each %6" PRId64 " (at least %" PRId64 " more wanted)\n",
          good ? "ok  " : "FAIL", r.what, r.without, r.with, r.least);
    ok = ok && good;
  }
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace pavonix::soak

int main(int argc, char** argv) {
  using namespace pavonix::soak;
  // A message queue of its own, so that this thread can share a show's input.
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  if (argc < 2) {
    std::fprintf(stderr, "usage: soak_probe show|preview-loop|show-loop|counters [--option value]...\n");
    return 2;
  }
  const std::string command = argv[1];
  if (command == "counters-child" && argc == 3) return RunCountersChild(std::atoi(argv[2]));
  if (command == "counters") return RunCounters();
  Args args;
  for (int i = 2; i + 1 < argc; i += 2) args.values[argv[i]] = argv[i + 1];
  if (command == "show") return RunShow(args);
  if (command == "preview-loop") return RunPreviewLoop(args);
  if (command == "show-loop") return RunShowLoop(args);
  std::fprintf(stderr, "soak_probe: unknown command '%s'\n", command.c_str());
  return 2;
}
