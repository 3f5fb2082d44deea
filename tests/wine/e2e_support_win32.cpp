/*
 * Helpers for end-to-end tests that drive the programs under Wine: they map environment paths to
 * Windows paths, manage scratch folders and files, start and watch processes, find windows and
 * message boxes, capture and check the screen, and read and write the registry. Waiting is built
 * on WaitUntil, which keeps pumping this thread's messages so the test's own windows stay
 * responsive while it polls a condition. Process owns one started program and kills it on
 * destruction if it is still running. SystemStart hands a command line to the program named by
 * SYSTEM_LAUNCHER_EXE and reads back a one-line report file. Screen checks capture 24-bit top-down
 * pictures and compare pixels within a tolerance.
 */
#include "tests/wine/e2e_support_win32.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

#include "tests/wine/command_line_program_win32.h"

namespace pavonix::e2e {

// Returns an empty string when the variable is unset or empty. A value starting with '/' is taken
// as a Unix path and rewritten onto drive Z:, for example "/tmp/out/a.exe" becomes
// "Z:\tmp\out\a.exe"; any other value is returned unchanged.
std::string ProgramFromEnvironment(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return {};
  std::string path = value;
  if (path[0] == '/') {
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    path = "Z:" + path;
  }
  return path;
}

// The function is looked up at run time, so a user32 without SetProcessDPIAware gives false
// instead of a load failure.
bool MakeTestDpiAware() {
  using SetAwareFn = BOOL(WINAPI*)();
  const auto setAware = reinterpret_cast<SetAwareFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetProcessDPIAware")));
  return setAware != nullptr && setAware();
}

int ExpectedDpi() {
  const char* dpi = std::getenv("E2E_EXPECT_DPI");
  // Defaults to 96 when E2E_EXPECT_DPI is unset or empty; a value atoi cannot read gives 0.
  return dpi != nullptr && *dpi != '\0' ? std::atoi(dpi) : 96;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string SystemFolder() {
  char buffer[MAX_PATH] = {};
  GetSystemDirectoryA(buffer, MAX_PATH);
  return buffer;
}

// Returns the entry names of the folder without "." and "..", sorted bytewise and so
// case-sensitively; a missing folder gives an empty list.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Deletes depth-first, since RemoveDirectoryA only removes an empty folder. Every failure is
// ignored, so anything left in use simply stays.
void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string child = path + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        // Clearing the attributes first lets read-only files be deleted too.
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(path.c_str());
}

}  // namespace

Folder::Folder(const std::string& label) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  std::string base = temp;
  // GetTempPathA ends its result with a backslash; it is dropped here because one is added below.
  if (!base.empty() && base.back() == '\\') base.pop_back();
  // Counts n up until a name is free. For example label "signed bundle" in process 1234 tries
  // "...\pavonix-e2e-signed bundle-1234-0", then "-1", and so on; any error other than an existing
  // folder throws.
  for (int n = 0;; ++n) {
    path_ = base + "\\pavonix-e2e-" + label + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n);
    if (CreateDirectoryA(path_.c_str(), nullptr)) return;
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create " + path_);
  }
}

// Removes the folder together with everything the test left in it.
Folder::~Folder() { RemoveTree(path_); }

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // False both for a missing path and for a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string SystemFolderOf64BitPrograms() {
  BOOL wow64 = FALSE;
  // Only a process running under WOW64 gets GetSystemWow64DirectoryA's folder; every other process
  // gets SystemFolder().
  if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64) {
    char buffer[MAX_PATH] = {};
    GetSystemWow64DirectoryA(buffer, MAX_PATH);
    return buffer;
  }
  return SystemFolder();
}

// A missing or unreadable file gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  // Reads in 64 KiB chunks until fread returns 0.
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + path);
  const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
  // The file is closed before the check so a short write does not leave it open.
  std::fclose(f);
  if (written != bytes.size()) throw std::runtime_error("cannot write " + path);
}

void CopyFileOrFail(const std::string& from, const std::string& to) {
  // The FALSE argument overwrites an existing target instead of failing.
  if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) throw std::runtime_error("cannot copy " + from + " to " + to);
}

void PumpMessages(std::chrono::milliseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  // Runs at least one pass even for a zero duration, dispatching everything queued and then
  // sleeping up to 10 ms or until new input arrives.
  do {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (std::chrono::steady_clock::now() < until);
}

// The condition is checked before the clock, so a condition that already holds returns true even
// with a zero timeout. Between checks it pumps messages for 20 ms.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    PumpMessages(std::chrono::milliseconds(20));
  }
}

// Proves that everything posted to the window before now has been handled: WM_SETREDRAW FALSE
// clears WS_VISIBLE and TRUE sets it again, and since posted messages are handled in order, seeing
// each style change means the messages ahead of it were handled. Returns false for a window that
// is gone or hidden at the start.
bool PostedMessagesHandled(HWND window, std::chrono::milliseconds timeout) {
  const auto visible = [window] { return (GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE) != 0; };
  if (!IsWindow(window) || !visible()) return false;
  const auto until = std::chrono::steady_clock::now() + timeout;
  const auto left = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  };
  if (!PostMessageA(window, WM_SETREDRAW, FALSE, 0)) return false;
  // A window destroyed meanwhile ends the wait but counts as failure through the IsWindow check.
  const bool off = WaitUntil([&] { return !IsWindow(window) || !visible(); }, left()) && IsWindow(window);
  if (!PostMessageA(window, WM_SETREDRAW, TRUE, 0)) return false;
  // If the first wait failed, the second still gets the whole timeout so that redraw is switched
  // back on.
  const bool on = WaitUntil([&] { return !IsWindow(window) || visible(); }, off ? left() : timeout) && IsWindow(window);
  // Repaints the window and its children, since redraw stayed off while the messages were handled.
  if (on) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  return off && on;
}

// An empty program leaves the application name null, so the first token of the command line names
// the program.
Process::Process(const std::string& commandLine) : Process(std::string(), commandLine) {}

Process::Process(const std::string& program, const std::string& commandLine) {
  Start(nullptr, program, commandLine);
}

Process::Process(HANDLE token, const std::string& commandLine) { Start(token, std::string(), commandLine); }

// Same as Start, but the UTF-8 command line is converted and started with CreateProcessW, so
// non-ANSI characters in paths survive.
Process::Process(const Utf8Line& commandLine) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
  std::wstring line = Wide(commandLine.text);
  // Handle inheritance is on so that the child receives the NUL handle set in the startup info.
  const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info_);
  // The child holds its own copies of the NUL handle, so this process's copy can be closed once
  // the child has started.
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) throw std::runtime_error("cannot start " + commandLine.text);
}

void Process::Start(HANDLE token, const std::string& program, const std::string& commandLine) {
  // The program gets NUL for its standard handles: under Wine it would otherwise
  // share ours, and with them the test's output.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
  std::string line = commandLine;
  // An empty program is passed as null, leaving the command line to name the program.
  const char* application = program.empty() ? nullptr : program.c_str();
  const BOOL started =
      token != nullptr
          ? CreateProcessAsUserA(token, application, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                 &startup, &info_)
          : CreateProcessA(application, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info_);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) throw std::runtime_error("cannot start " + commandLine);
}

// A program still running when the object goes away is terminated so no test leaves processes
// behind.
Process::~Process() {
  if (Running()) Kill();
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

bool Process::Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

// Returns -1 when the timeout passes; the program keeps running until Kill or the destructor.
int Process::WaitExit(std::chrono::milliseconds timeout) {
  // The test's own windows keep answering meanwhile (a preview's host must).
  if (!WaitUntil([this] { return !Running(); }, timeout)) return -1;
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return static_cast<int>(code);
}

void Process::Kill() {
  // Exit code 99 marks a killed process; the wait of up to 5 s lets it end before its handles are
  // closed.
  TerminateProcess(info_.hProcess, 99);
  WaitForSingleObject(info_.hProcess, 5000);
}

namespace {

bool TokenElevated(HANDLE process) {
  HANDLE token = nullptr;
  // If the token cannot be opened the process is reported as elevated, and a failed query keeps
  // the preset 1, so every failure reads as not limited.
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return true;
  DWORD elevated = 1;
  DWORD size = 0;
  GetTokenInformation(token, TokenElevation, &elevated, sizeof elevated, &size);
  CloseHandle(token);
  return elevated != 0;
}

}  // namespace

namespace {

// A primary token made of the limited token linked to this process's own.
HANDLE LimitedToken() {
  HANDLE own = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY, &own)) {
    throw std::runtime_error("cannot open this process's token");
  }
  TOKEN_LINKED_TOKEN linked{};
  DWORD size = 0;
  HANDLE primary = nullptr;
  // TokenLinkedToken gives the other token of this process's pair; it is duplicated as a primary
  // token because CreateProcessAsUserA needs one.
  if (GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size)) {
    DuplicateTokenEx(linked.LinkedToken, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &primary);
    CloseHandle(linked.LinkedToken);
  }
  CloseHandle(own);
  // Throws when the process has no linked token or duplication failed.
  if (primary == nullptr) throw std::runtime_error("no limited token linked to this process's");
  return primary;
}

// Owns a token for the time a process is started with it.
struct TokenHolder {
  // Created in a temporary, the holder lives until the end of the base initializer, so the token
  // stays open while the process starts and is closed right after.
  HANDLE token = LimitedToken();
  ~TokenHolder() { CloseHandle(token); }
};

}  // namespace

LimitedProcess::LimitedProcess(const std::string& commandLine) : Process(TokenHolder().token, commandLine) {}

// Asks the started process's own token, not the token it was given.
bool LimitedProcess::Limited() const { return !TokenElevated(Handle()); }

namespace {

// Returns a snapshot of all processes at this moment; an empty list if the snapshot cannot be
// taken.
std::vector<PROCESSENTRY32> Processes() {
  std::vector<PROCESSENTRY32> entries;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return entries;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    entries.push_back(entry);
  }
  CloseHandle(snapshot);
  return entries;
}

}  // namespace

// Only children whose executable name matches the parent's, ignoring case, are returned.
std::vector<DWORD> ChildrenOf(DWORD parent) {
  const std::vector<PROCESSENTRY32> entries = Processes();
  std::string program;
  for (const PROCESSENTRY32& e : entries) {
    // The parent's executable name is taken from the same snapshot so the comparison below is
    // consistent.
    if (e.th32ProcessID == parent) program = e.szExeFile;
  }
  std::vector<DWORD> children;
  for (const PROCESSENTRY32& e : entries) {
    if (e.th32ParentProcessID == parent && e.th32ProcessID != parent && lstrcmpiA(e.szExeFile, program.c_str()) == 0) children.push_back(e.th32ProcessID);
  }
  return children;
}

// The program found in the command line is passed as the application name; a command line with no
// program throws.
std::unique_ptr<Process> StartAsWindowsDoes(const std::string& commandLine) {
  const std::string program = ProgramOfCommandLine(commandLine);
  if (program.empty()) throw std::runtime_error("no program to start in " + commandLine);
  return std::make_unique<Process>(program, commandLine);
}

// The launcher gets the report path and the command line; it must write "<word> <number>" to the
// report. The first word "pid" stores the number as the process id; any other word stores it as
// the error.
SystemStart::SystemStart(const std::string& commandLine) {
  const std::string launcher = ProgramFromEnvironment("SYSTEM_LAUNCHER_EXE");
  if (launcher.empty()) throw std::runtime_error("SYSTEM_LAUNCHER_EXE is not set");
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  // The process id and tick count keep report names of concurrent or repeated starts apart.
  // GetTempPathA's trailing backslash separates the folder from the name.
  const std::string report = std::string(folder) + "pavonix-e2e-launch-" + std::to_string(GetCurrentProcessId()) +
                             "-" + std::to_string(GetTickCount()) + ".txt";
  // An old report at this path would be read as this start's answer.
  DeleteFileA(report.c_str());
  launcher_ = std::make_unique<Process>("\"" + launcher + "\" \"" + report + "\" " + commandLine);
  std::string text;
  const bool reported = WaitUntil(
      [&] {
        const std::vector<uint8_t> bytes = ReadFileBytes(report);
        text.assign(bytes.begin(), bytes.end());
        // Stops waiting as soon as the report has text, or when the launcher has exited without
        // writing one.
        return !text.empty() || !launcher_->Running();
      },
      std::chrono::milliseconds(20000));
  DeleteFileA(report.c_str());
  unsigned long value = 0;
  char what[16] = {};
  // No report within 20 s, or text that is not a word and a number, throws.
  if (!reported || std::sscanf(text.c_str(), "%15s %lu", what, &value) != 2) {
    throw std::runtime_error("system_launcher gave no report for " + commandLine);
  }
  (std::string(what) == "pid" ? id_ : error_) = static_cast<DWORD>(value);
}

namespace {

// Collects one process's top-level windows, split by visibility.
struct WindowSearch {
  DWORD pid;
  std::vector<HWND> visible, hidden;
};

// Window enumeration callbacks are WINAPI functions (a lambda is not, on i686).
BOOL CALLBACK CollectWindowOf(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  // Every window is enumerated; only those of the searched process are kept.
  if (pid == s->pid) (IsWindowVisible(hwnd) ? s->visible : s->hidden).push_back(hwnd);
  return TRUE;
}

struct IdSearch {
  int id;
  HWND found;
};

BOOL CALLBACK FindWithId(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<IdSearch*>(param);
  // Returning FALSE stops the enumeration at the first control with the id.
  if (GetDlgCtrlID(hwnd) != s->id) return TRUE;
  s->found = hwnd;
  return FALSE;
}

}  // namespace

// Only top-level windows are listed: visible ones first, then hidden ones, each in enumeration
// order.
std::vector<HWND> WindowsOf(DWORD processId) {
  WindowSearch search{processId, {}, {}};
  EnumWindows(CollectWindowOf, reinterpret_cast<LPARAM>(&search));
  search.visible.insert(search.visible.end(), search.hidden.begin(), search.hidden.end());
  return search.visible;
}

std::string ClassOf(HWND hwnd) {
  char name[256] = {};
  // Class names longer than 255 characters are cut.
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

// The timeout and SMTO_ABORTIFHUNG make a hung window give empty text after at most 2 s instead of
// blocking the test; text is cut at 4095 characters.
std::string WindowText(HWND hwnd) {
  char text[4096] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                      &copied);
  return text;
}

// Each UTF-8 byte gives at most one UTF-16 unit, so size + 1 holds any result plus its terminator,
// which the -1 then drops. For example "é" is 2 bytes and becomes 1 wide character.
std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size() + 1, L'\0');
  wide.resize(static_cast<size_t>(
      MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), static_cast<int>(wide.size())) - 1));
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  // The first call measures the result including its terminator; a failed measure still gets a
  // one-byte buffer so the resize below leaves an empty string.
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length > 0 ? length : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), length, nullptr, nullptr);
  utf8.resize(utf8.size() - 1);
  return utf8;
}

// The wide message keeps characters outside the ANSI code page, unlike WindowText.
std::string WindowTextUtf8(HWND hwnd) {
  wchar_t text[4096] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &copied);
  return Utf8(text);
}

// The path is converted to UTF-16 so names outside the ANSI code page work; CREATE_ALWAYS replaces
// any existing file.
void WriteFileBytesUtf8(const std::string& path, const std::vector<uint8_t>& bytes) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + path);
  DWORD done = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  CloseHandle(file);
  // Throws on a failed or short write, after the handle has been closed.
  if (!ok || done != bytes.size()) throw std::runtime_error("cannot write " + path);
}

bool FileExistsUtf8(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Reads the whole file in one call sized by GetFileSize; a failed read or a missing file gives an
// empty vector.
std::vector<uint8_t> ReadFileBytesUtf8(const std::string& path) {
  std::vector<uint8_t> bytes;
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(file, nullptr));
  DWORD done = 0;
  if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr)) done = 0;
  bytes.resize(done);
  CloseHandle(file);
  return bytes;
}

// Returns the first visible top-level window of the process whose class matches, or any class when
// windowClass is empty; nullptr when none appears within the timeout.
HWND WaitForWindow(DWORD processId, const std::string& windowClass, std::chrono::milliseconds timeout) {
  HWND result = nullptr;
  WaitUntil(
      [&] {
        for (HWND hwnd : WindowsOf(processId)) {
          if (IsWindowVisible(hwnd) && (windowClass.empty() || ClassOf(hwnd) == windowClass)) {
            result = hwnd;
            return true;
          }
        }
        return false;
      },
      timeout);
  return result;
}

MessageBox WaitForMessageBox(DWORD processId, std::chrono::milliseconds timeout) {
  MessageBox box;
  // Waits for a dialog-class window of the process; the caption, text and buttons stay empty when
  // none appears.
  box.hwnd = WaitForWindow(processId, "#32770", timeout);
  if (box.hwnd == nullptr) return box;
  // The text is filled in as the dialog initialises; wait until it is there.
  WaitUntil([&] { return GetDlgItem(box.hwnd, 0xFFFF) != nullptr; }, std::chrono::milliseconds(2000));
  box.caption = WindowText(box.hwnd);
  // The child with id 0xFFFF is read as the message text.
  if (const HWND text = GetDlgItem(box.hwnd, 0xFFFF)) box.text = WindowText(text);
  // Button captions are collected in child window order.
  for (HWND child = GetWindow(box.hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) == "Button") box.buttons.push_back(WindowText(child));
  }
  return box;
}

// Needs an exact caption match. BM_CLICK is posted, not sent, so the box's own handling cannot
// block the test; returns false when no button has that caption.
bool PressButton(const MessageBox& box, const std::string& caption) {
  for (HWND child = GetWindow(box.hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) == "Button" && WindowText(child) == caption) {
      PostMessageA(child, BM_CLICK, 0, 0);
      return true;
    }
  }
  return false;
}

Bitmap CaptureScreen() {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  Bitmap picture(width, height);
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes a top-down DIB, so row 0 is the top of the screen, matching the
  // Bitmap's row order.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  // Finishes the pending GDI work so the bits are complete before they are read.
  GdiFlush();
  // Copies row by row at the Bitmap's stride into the picture.
  for (int y = 0; y < height; ++y) {
    std::memcpy(picture.Row(y), static_cast<uint8_t*>(bits) + picture.Stride() * static_cast<size_t>(y),
                picture.Stride());
  }
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return picture;
}

// x and y may be negative, as the virtual screen can start left of or above the primary one.
Bitmap CaptureScreenArea(int x, int y, int width, int height) {
  Bitmap picture(width, height);
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY);
  GdiFlush();
  for (int row = 0; row < height; ++row) {
    std::memcpy(picture.Row(row), static_cast<uint8_t*>(bits) + picture.Stride() * static_cast<size_t>(row),
                picture.Stride());
  }
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return picture;
}

Bitmap CaptureVirtualScreen() {
  // Covers all monitors, starting at the virtual screen's origin.
  return CaptureScreenArea(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                           GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

void SaveBitmap(const Bitmap& bitmap, const std::string& path) {
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = bitmap.Width();
  // A negative height stores the rows top-down, as the Bitmap holds them, so its data is written
  // unchanged.
  header.biHeight = -bitmap.Height();
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  file.bfType = 0x4D42;
  // The pixels follow directly after the two headers, with no colour table for 24-bit data.
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = static_cast<DWORD>(file.bfOffBits + bitmap.ByteSize());
  std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(&file), reinterpret_cast<uint8_t*>(&file) + sizeof file);
  bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&header), reinterpret_cast<uint8_t*>(&header) + sizeof header);
  bytes.insert(bytes.end(), bitmap.Data(), bitmap.Data() + bitmap.ByteSize());
  WriteFileBytes(path, bytes);
}

namespace {

// Tolerates up to 12 per channel; for example (0x10,0x80,0xF0) and (0x1C,0x74,0xF0) are near,
// while a 13 difference in any channel is not.
bool NearColour(Color a, Color b) {
  auto d = [](uint8_t x, uint8_t y) { return x > y ? x - y : y - x; };
  return d(a.R, b.R) <= 12 && d(a.G, b.G) <= 12 && d(a.B, b.B) <= 12;
}

// Expects a width x height slide centred on the screen. With a 1024x768 screen and a 64x48 slide,
// cx=512, cy=384, left=480, top=360, right=543, bottom=407, so the inside points are the centre
// and the points 2 pixels in from each corner.
bool SlideStandsOnBlack(const Bitmap& screen, Color colour, int width, int height) {
  const int cx = screen.Width() / 2, cy = screen.Height() / 2;
  // The slide covers cx - width / 2 to cx - width / 2 + width - 1, and so for y.
  const int left = cx - width / 2, top = cy - height / 2;
  const int right = left + width - 1, bottom = top + height - 1;
  const std::pair<int, int> inside[] = {{cx, cy}, {left + 2, top + 2}, {right - 2, top + 2}, {left + 2, bottom - 2},
                                        {right - 2, bottom - 2}};
  // The outside points are near the top-left corner of the screen, 10 pixels right of the slide on
  // its middle row and 10 pixels above it on its middle column; points off the screen are skipped.
  const std::pair<int, int> outside[] = {{5, 5}, {right + 10, cy}, {cx, top - 10}};
  for (const auto& [x, y] : inside) {
    if (!NearColour(screen.Pixel(x, y), colour)) return false;
  }
  for (const auto& [x, y] : outside) {
    // Outside points must be near Color{}.
    if (x >= 0 && y >= 0 && x < screen.Width() && y < screen.Height() && !NearColour(screen.Pixel(x, y), Color{})) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool WaitForSlideOnBlack(Color colour, int width, int height, std::chrono::milliseconds timeout,
                         Bitmap* lastCapture) {
  Bitmap screen;
  const bool shown = WaitUntil(
      [&] {
        // A fresh capture on every check, so the slide can appear at any time within the timeout.
        screen = CaptureScreen();
        return SlideStandsOnBlack(screen, colour, width, height);
      },
      timeout);
  // The last capture is handed back even on timeout, so a failing test can save or describe what
  // was on screen.
  if (lastCapture != nullptr) *lastCapture = std::move(screen);
  return shown;
}

std::string DescribePixel(const Bitmap& picture, int x, int y) {
  if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) return "outside the picture";
  const Color c = picture.Pixel(x, y);
  return "R " + std::to_string(c.R) + " G " + std::to_string(c.G) + " B " + std::to_string(c.B);
}

bool RegistryKeyExists(HKEY root, const std::string& key) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

std::string RegistryString(HKEY root, const std::string& key, const std::string& value) {
  char data[2048] = {};
  // One byte less than the zeroed buffer keeps a terminating zero even if the stored string lacks
  // one.
  DWORD size = sizeof data - 1;
  DWORD type = 0;
  HKEY h = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return {};
  const LONG r = RegQueryValueExA(h, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(h);
  // Missing keys or values, non-string types and values too large for the buffer all give an empty
  // string; REG_EXPAND_SZ is returned unexpanded.
  if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
  return data;
}

void SetRegistryDword(HKEY root, const std::string& key, const std::string& value, DWORD data) {
  HKEY h = nullptr;
  // RegCreateKeyExA also creates any missing keys on the path; only that step throws, and the
  // result of the write is ignored.
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) != ERROR_SUCCESS) {
    throw std::runtime_error("cannot create key " + key);
  }
  RegSetValueExA(h, value.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
  RegCloseKey(h);
}

void SetRegistryString(HKEY root, const std::string& key, const std::string& value, const std::string& data) {
  HKEY h = nullptr;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) != ERROR_SUCCESS) {
    throw std::runtime_error("cannot create key " + key);
  }
  RegSetValueExA(h, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>(data.size() + 1));
  RegCloseKey(h);
}

void DeleteRegistryValue(HKEY root, const std::string& key, const std::string& value) {
  HKEY h = nullptr;
  // A missing key is ignored.
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS) return;
  RegDeleteValueA(h, value.c_str());
  RegCloseKey(h);
}

void DeleteKeyTree(HKEY root, const std::string& key) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &h) == ERROR_SUCCESS) {
    char name[256];
    DWORD length = sizeof name;
    // Always enumerates index 0 because deleting a subkey shifts the rest down; length must be
    // reset each time because the call overwrites it with the name's length.
    while (RegEnumKeyExA(h, 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
      DeleteKeyTree(root, key + "\\" + name);
      length = sizeof name;
    }
    RegCloseKey(h);
  }
  // Deletes the key itself once its subkeys are gone; a key that does not exist leaves nothing to
  // do.
  RegDeleteKeyA(root, key.c_str());
}

void SetWindowsVersionFor(const std::string& exeName, const std::string& version) {
  // Sets the Windows version Wine reports to one program; an empty version removes the setting so
  // the default applies again.
  const std::string key = "Software\\Wine\\AppDefaults\\" + exeName;
  if (version.empty()) {
    DeleteRegistryValue(HKEY_CURRENT_USER, key, "Version");
  } else {
    SetRegistryString(HKEY_CURRENT_USER, key, "Version", version);
  }
}

bool ScreensaverRunning() {
  // Wine keeps the state that SPI_SETSCREENSAVERRUNNING sets in the registry, and
  // each process caches what it read there first, so another process's change
  // is only seen in the registry itself.
  return RegistryString(HKEY_CURRENT_USER, "Software\\Wine\\Temporary System Parameters\\Control Panel\\Desktop",
                        "WINE_ScreenSaverRunning") == "1";
}

// Copies the PAVONIX_EXE program into the folder as name.scr. An empty package writes no .mpf, so
// a test can place a saver with no package beside it.
Saver PlaceSaver(const Folder& folder, const std::string& name, const std::vector<uint8_t>& package) {
  const std::string engine = ProgramFromEnvironment("PAVONIX_EXE");
  if (engine.empty()) throw std::runtime_error("PAVONIX_EXE is not set");
  Saver saver{folder / (name + ".scr"), folder / (name + ".mpf"), name + ".scr"};
  CopyFileOrFail(engine, saver.scr);
  if (!package.empty()) WriteFileBytes(saver.mpf, package);
  return saver;
}

std::string ManifestOf(const std::string& program) {
  // Loading as a data file maps the resources without running the program's code; a file that
  // cannot be loaded gives an empty manifest.
  const HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return {};
  std::string manifest;
  if (const HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {  // RT_MANIFEST
    const char* text = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    // The resource is not zero-terminated, so its size decides the length.
    if (text != nullptr) manifest.assign(text, SizeofResource(module, resource));
  }
  FreeLibrary(module);
  return manifest;
}

// EnumChildWindows visits grandchildren too, so controls inside nested windows are found; nullptr
// when no descendant has the id.
HWND DescendantWithId(HWND top, int id) {
  IdSearch search{id, nullptr};
  EnumChildWindows(top, FindWithId, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

namespace {

// Opens for writing without truncating, with sharing on so other open handles do not make it fail.
bool OpensForWriting(const std::string& path) {
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

}  // namespace

bool SetImmutable(const std::string& path, bool immutable) {
  // Wine's own call for the Linux name of a Windows path.
  using UnixNameFn = char*(CDECL*)(const WCHAR*);
  // Looked up once per process; outside Wine the function is missing and every call returns false.
  static const auto unixName = reinterpret_cast<UnixNameFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return false;
  std::wstring wide(path.size() + 1, L'\0');
  wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(),
                                                      static_cast<int>(wide.size()))));
  // The returned name is allocated on the process heap and freed right after it is copied into the
  // command line.
  char* name = unixName(wide.c_str());
  if (name == nullptr) return false;
  std::string line = std::string("/usr/bin/chattr ") + (immutable ? "+i" : "-i") + " \"" + name + "\"";
  HeapFree(GetProcessHeap(), 0, name);

  // Wine starts a Linux program like a Windows one.
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA("Z:\\usr\\bin\\chattr", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    return false;
  }
  // Waits up to 10 s for chattr; its exit code is not read, since the result is judged by the wait
  // below.
  WaitForSingleObject(info.hProcess, 10000);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  // The Linux side changes the file at once; Wine sees it on the next open.
  return WaitUntil([&] { return OpensForWriting(path) != immutable; }, std::chrono::milliseconds(5000));
}

}  // namespace pavonix::e2e
