// Helpers for the end-to-end tests that drive the real programs under Wine from a
// test process: folders with a screensaver and its package, processes, windows,
// message boxes, the registry, and pictures of the screen.
//
// The programs under test are found through environment variables that the
// test's CMake sets (PAVONIX_EXE, CORVESSA_EXE, ...), given as Linux paths.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/bitmap.h"

namespace pavonix::e2e {

// A Windows path for a Linux path from the environment ("/a/b" -> "Z:\a\b");
// Windows paths pass unchanged.  Empty when the variable is not set.
std::string ProgramFromEnvironment(const char* variable);

// Declares the test process DPI aware (SetProcessDPIAware, looked up at run
// time), so that the places of another process's windows are read in physical
// pixels; true when the system took it.  A test calls it while it starts.
bool MakeTestDpiAware();

// The DPI the programs under test are expected at: the prefix's, which the runs
// at another DPI set in E2E_EXPECT_DPI (96 without it).
int ExpectedDpi();

// The key under HKEY_LOCAL_MACHINE that holds the uninstall entries.
inline const std::string kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The path in double quotes, for a command line.
std::string Quoted(const std::string& path);

// The system folder, as GetSystemDirectoryA names it to this process.
std::string SystemFolder();

// The names in a folder, "." and ".." left out, sorted.
std::vector<std::string> FolderNames(const std::string& folder);

// A fresh folder under the Windows temporary folder, removed with its contents
// when the object goes.
class Folder {
 public:
  explicit Folder(const std::string& label);
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// The system folder as 64-bit programs see it: where a 32-bit program's copies
// into SystemFolder() land on 64-bit Windows.
std::string SystemFolderOf64BitPrograms();
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void CopyFileOrFail(const std::string& from, const std::string& to);

// Whether the thread of a window (of any process) has handled every message
// posted to it before this call: posts a marker behind them, twice, and waits
// up to timeout until the window has taken each.  A thread takes its posted
// messages in order, so what was posted before, and what handling that posted in
// turn, has then been handled.  False when the window is gone, hidden or did not
// answer.  The marker switches the window's redrawing off and on (WM_SETREDRAW,
// which the default window procedure answers by clearing and setting WS_VISIBLE,
// seen from any process); drawing in between may be lost, so the window is then
// invalidated whole.  (Wine answers neither WM_GETICON nor WaitForInputIdle
// across processes.)
bool PostedMessagesHandled(HWND window, std::chrono::milliseconds timeout);

// Handles the test thread's own window messages for duration.
void PumpMessages(std::chrono::milliseconds duration);
// Polls condition every 20 ms, handling the test's window messages meanwhile,
// until it holds or timeout passes; true when it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// A started program, with a handle held so that its exit code survives.
class Process {
 public:
  // commandLine: the whole line, the program's path quoted where needed.
  explicit Process(const std::string& commandLine);
  // The program given apart, and the line handed to it unchanged: how Windows
  // starts a line that a caller gives CreateProcess as it stands (see
  // StartAsWindowsDoes).
  Process(const std::string& program, const std::string& commandLine);
  // A whole line in UTF-8, started through the wide function: names in any language.
  struct Utf8Line {
    std::string text;
  };
  explicit Process(const Utf8Line& commandLine);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  DWORD Id() const { return info_.dwProcessId; }
  bool Running() const;
  // The exit code once it has ended within timeout; -1 when it is still running.
  int WaitExit(std::chrono::milliseconds timeout);
  void Kill();

 protected:
  // Started with the token (CreateProcessAsUser); throws when it cannot be.
  Process(HANDLE token, const std::string& commandLine);
  HANDLE Handle() const { return info_.hProcess; }

 private:
  void Start(HANDLE token, const std::string& program, const std::string& commandLine);

  PROCESS_INFORMATION info_{};
};

// Starts a command line as Windows starts one given to CreateProcess as it
// stands, the way the list of installed programs starts an UninstallString:
// the program found as Windows finds it (command_line_program_win32.h), the
// line unchanged.  Throws when no program is found.
std::unique_ptr<Process> StartAsWindowsDoes(const std::string& commandLine);

// A program started with the limited token linked to this process's own: what
// an administrator's programs get under User Account Control.  Wine gives its
// programs an administrator's full token whose linked token is the limited one.
class LimitedProcess : public Process {
 public:
  // Throws when the system gives no limited token or cannot start the program.
  explicit LimitedProcess(const std::string& commandLine);
  // Its token says it has no administrator rights.
  bool Limited() const;
};

// The instances of its own program that parent started and that still run.
// Only those count: Wine may start processes of its own (the desktop, services)
// with whichever program first needs them as their parent.
std::vector<DWORD> ChildrenOf(DWORD parent);

// A command line started as 64-bit Windows' own programs start one (the list of
// installed programs, the program that starts screensavers): by
// system_launcher.exe (SYSTEM_LAUNCHER_EXE), a 64-bit program in both builds,
// with CreateProcess and the line unchanged.  A 32-bit test sees the system
// folder redirected; the launcher sees it as those programs do.
class SystemStart {
 public:
  explicit SystemStart(const std::string& commandLine);
  // The started program's process id; 0 when it could not be started.
  DWORD Id() const { return id_; }
  // CreateProcess's error when it could not (2: no such file), else 0.
  DWORD StartError() const { return error_; }
  // The started program's exit code once it has ended within timeout; -1 when
  // it is still running.
  int WaitExit(std::chrono::milliseconds timeout) { return launcher_->WaitExit(timeout); }

 private:
  std::unique_ptr<Process> launcher_;
  DWORD id_ = 0;
  DWORD error_ = 0;
};

// The top-level windows of a process, the visible ones first.
std::vector<HWND> WindowsOf(DWORD processId);
// A top-level window of the process with the class (or any class when empty),
// waited for up to timeout; null when none came.
HWND WaitForWindow(DWORD processId, const std::string& windowClass, std::chrono::milliseconds timeout);
std::string WindowText(HWND hwnd);
// The text of a window in UTF-8, asked for in wide characters.
std::string WindowTextUtf8(HWND hwnd);
// UTF-8 and UTF-16, for the tests that handle names in any language.
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
// Files whose (UTF-8) names may hold any letter.
void WriteFileBytesUtf8(const std::string& path, const std::vector<uint8_t>& bytes);
bool FileExistsUtf8(const std::string& path);
std::vector<uint8_t> ReadFileBytesUtf8(const std::string& path);
std::string ClassOf(HWND hwnd);

// Message boxes and the standard message dialog (class #32770).
struct MessageBox {
  HWND hwnd = nullptr;
  std::string caption;
  std::string text;                  // the static control with id 0xFFFF
  std::vector<std::string> buttons;  // button captions, in child order
};
// The first message box the process shows within timeout (hwnd null when none).
MessageBox WaitForMessageBox(DWORD processId, std::chrono::milliseconds timeout);
// Presses the button with this caption ("&Yes", "&No", "OK") by BM_CLICK.
bool PressButton(const MessageBox& box, const std::string& caption);

// A picture of the whole screen, through GDI.
Bitmap CaptureScreen();
// A picture of part of the screen, given in screen coordinates (which are
// negative for a monitor left of or above the primary one).
Bitmap CaptureScreenArea(int x, int y, int width, int height);
// A picture of the whole virtual screen, every monitor: pixel (0, 0) is the
// screen point (SM_XVIRTUALSCREEN, SM_YVIRTUALSCREEN).
Bitmap CaptureVirtualScreen();
// Writes a 24-bit BMP file (for looking at a failure, or at the show).
void SaveBitmap(const Bitmap& bitmap, const std::string& path);

// The show's slide on the screen.  A slide of one colour, width x height, stands
// whole and centred on black once its centre and the pixels just inside its
// four corners have its colour (within 12 per channel: JPEG), and the pixels just
// outside it and in the screen's corner are black.  Waits for that up to
// timeout, capturing the screen meanwhile; lastCapture (when given) receives
// the last picture taken, for a screenshot or a message.
bool WaitForSlideOnBlack(Color colour, int width, int height, std::chrono::milliseconds timeout,
                         Bitmap* lastCapture = nullptr);
// "R r G g B b" of a pixel, for messages.
std::string DescribePixel(const Bitmap& picture, int x, int y);

// Registry and profile helpers; the key paths are under the given root.
bool RegistryKeyExists(HKEY root, const std::string& key);
std::string RegistryString(HKEY root, const std::string& key, const std::string& value);
void SetRegistryDword(HKEY root, const std::string& key, const std::string& value, DWORD data);
void SetRegistryString(HKEY root, const std::string& key, const std::string& value, const std::string& data);
void DeleteRegistryValue(HKEY root, const std::string& key, const std::string& value);
// Deletes the key with all its subkeys; nothing when it is not there.
void DeleteKeyTree(HKEY root, const std::string& key);
// Pretends a Windows version for one program name (Wine's AppDefaults): "win98",
// "win2k", "winxp", ... ; empty removes the setting.
void SetWindowsVersionFor(const std::string& exeName, const std::string& version);

// The screensaver state that SPI_SETSCREENSAVERRUNNING set last, in any process.
bool ScreensaverRunning();

// A screensaver as the installer leaves it: the engine as folder\name.scr and
// the package beside it as folder\name.mpf (no package when it is empty).
struct Saver {
  std::string scr;
  std::string mpf;
  std::string exeName;  // name.scr, for per-program Wine settings
};
Saver PlaceSaver(const Folder& folder, const std::string& name, const std::vector<uint8_t>& package);

// The manifest a program carries (resource 1 of type RT_MANIFEST); empty when none.
std::string ManifestOf(const std::string& program);

// The child or deeper descendant of a window with the control id; null when none.
HWND DescendantWithId(HWND top, int id);

// Makes a file immutable (chattr +i on the Linux side) or mutable again.  Wine
// runs as root here, and root writes and deletes even read-only files; an
// immutable one it can neither open for writing nor delete.  True when the
// file then behaves so.
bool SetImmutable(const std::string& path, bool immutable);

// Keeps a file immutable for its lifetime, and undoes it on every way out.
class ImmutableFile {
 public:
  explicit ImmutableFile(std::string path) : path_(std::move(path)), ok_(SetImmutable(path_, true)) {}
  ~ImmutableFile() { SetImmutable(path_, false); }
  ImmutableFile(const ImmutableFile&) = delete;
  ImmutableFile& operator=(const ImmutableFile&) = delete;
  bool Ok() const { return ok_; }

 private:
  std::string path_;
  bool ok_;
};

}  // namespace pavonix::e2e
