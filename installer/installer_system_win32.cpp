/*
 * Implements InstallerSystem with the ANSI Win32 API for files, folders, the registry and
 * shortcuts, and passes the profile and screensaver writes to a held
 * Win32CurrentScreensaverSettings. The two waits, Pause and RunElevated, dispatch only paint
 * messages and wake for sent messages, so the window stays drawn without taking input. Both then
 * call DiscardQueuedInput to drop the keys and clicks that queued meanwhile. RunElevated and
 * OpenProgram with the application owner hand applicationWindow_ to the system, which is null
 * until SetApplicationWindow is called.
 */
#include "installer/installer_system_win32.h"

#include <shellapi.h>

#include "engine/package/saver_comm.h"
#include "engine/system/elevation_win32.h"
#include "installer/shortcuts_win32.h"
#include "ui/handles_win32.h"
#include "shared/delete_batch.h"
#include "shared/short_path_win32.h"
#include "shared/user_folders_win32.h"

namespace pavonix {
namespace {

// Holds the key handle that CreateKey opened in a ui::RegistryKey.
class Win32RegistryKey final : public RegistryKeyWriter {
 public:
  explicit Win32RegistryKey(HKEY key) : key_(key) {}
  bool SetString(const std::string& name, const std::string& value) override {
    // The size counts the terminating null that REG_SZ data carries: "abc" is written as 4 bytes.
    return RegSetValueExA(key_.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  }

 private:
  ui::RegistryKey key_;
};

}  // namespace

std::string Win32InstallerSystem::ProgramPath() { return EngineFilePath(); }

const LeadBytes& Win32InstallerSystem::Lead() { return SystemLeadBytes(); }

FileAccess& Win32InstallerSystem::Files() { return SystemFileAccess(); }

bool Win32InstallerSystem::RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != FALSE; }

std::string Win32InstallerSystem::SystemDirectory() {
  // Room for a path of up to 260 characters and its terminator.
  char buffer[261] = {};
  const UINT length = GetSystemDirectoryA(buffer, sizeof buffer);
  // A result as long as the buffer or longer is the size it would need.
  if (length == 0 || length >= sizeof buffer) return {};
  return std::string(buffer, length);
}

std::string Win32InstallerSystem::InstalledSystemDirectory() {
  // Both functions are looked up when needed: Windows before XP has neither,
  // and there every program sees the system folder alike.
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  using GetSystemWow64DirectoryFn = UINT(WINAPI*)(LPSTR, UINT);
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  const auto isWow64Process = reinterpret_cast<IsWow64ProcessFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
  const auto getSystemWow64Directory = reinterpret_cast<GetSystemWow64DirectoryFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "GetSystemWow64DirectoryA")));
  BOOL wow64 = FALSE;
  // A failing IsWow64Process counts as not being under WOW64, so the plain system folder is used.
  if (isWow64Process != nullptr && getSystemWow64Directory != nullptr &&
      isWow64Process(GetCurrentProcess(), &wow64) && wow64) {
    char buffer[261] = {};
    const UINT length = getSystemWow64Directory(buffer, sizeof buffer);
    // A zero or too-long result also falls back to SystemDirectory.
    if (length > 0 && length < sizeof buffer) return std::string(buffer, length);
  }
  return SystemDirectory();
}

std::string Win32InstallerSystem::ShortPath(const std::string& path) { return SystemShortPath(path); }

std::string Win32InstallerSystem::LocalAppDataFolder() { return pavonix::LocalAppDataFolder(); }

bool Win32InstallerSystem::CreateFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // An existing path ends the call here: true for a folder, false for a file of that name.
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const std::string parent = ExcludeTrailingBackslash(FolderPart(path, SystemLeadBytes()), SystemLeadBytes());
  // A drive's root ("C:") and a path without a folder end the climb.
  if (!parent.empty() && parent != path && parent.back() != ':') CreateFolder(parent);
  // ERROR_ALREADY_EXISTS covers a folder that appeared between the attribute check and this call.
  return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

std::unique_ptr<RegistryKeyWriter> Win32InstallerSystem::CreateKey(RegistryRoot root, const std::string& path) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, path.c_str(), 0,
                      nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return std::make_unique<Win32RegistryKey>(key);
}

bool Win32InstallerSystem::CreateShortcuts(const std::string& folderName,
                                           const std::vector<StartMenuShortcut>& shortcuts,
                                           const std::string& enginePath) {
  const std::string programs = StartMenuProgramsFolder();
  if (programs.empty()) return false;
  const std::string folder = programs + "\\" + folderName;
  if (!CreateFolder(folder)) return false;
  for (const StartMenuShortcut& shortcut : shortcuts) {
    // The first shortcut that fails stops the loop; the shortcuts made before it stay in place.
    if (!CreateShortcutFile(folder + "\\" + shortcut.fileName, enginePath, shortcut.arguments, shortcut.description)) {
      return false;
    }
  }
  return true;
}

AdministratorRights Win32InstallerSystem::Rights() {
  // The order matters: an elevated token is Held, then a user who cannot elevate is None, and only
  // a Limited token is left to the prompt.
  if (ProcessElevation() == Elevation::Elevated) return AdministratorRights::Held;
  if (!UserCanElevate()) return AdministratorRights::None;
  // Before Vista an administrator's process has the rights already.
  return ProcessElevation() == Elevation::Limited ? AdministratorRights::ByPrompt : AdministratorRights::Held;
}

ElevatedRun Win32InstallerSystem::RunElevated(const std::string& parameters) {
  HANDLE process = nullptr;
  const ElevatedRun started = StartSelfElevated(applicationWindow_, parameters, process);
  // Without a process handle there is nothing to wait for, and the start's result is final.
  if (process == nullptr) return started;
  // The window stays drawn while the other instance copies, as in the pauses.
  for (;;) {
    MSG msg;
    bool quit = false;
    // Only WM_PAINT is removed; keys and clicks stay queued until DiscardQueuedInput drops them
    // after the wait.
    while (!quit && PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
      // Wine hands out a pending quit whatever the filter; it belongs to the
      // message loop.
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        // Unlike Pause, a reposted quit does not end the wait: the outer loop goes on until the
        // elevated instance ends.
        quit = true;
      } else {
        DispatchMessageA(&msg);
      }
    }
    // The wait wakes for a new paint or sent message, which the next pass handles; WAIT_OBJECT_0
    // means the instance has ended.
    if (MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_PAINT | QS_SENDMESSAGE) == WAIT_OBJECT_0) break;
  }
  DiscardQueuedInput();
  return ExitOfElevated(process);
}

std::string Win32InstallerSystem::TemporaryFilePath(const std::string& prefix) {
  char folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathA(sizeof folder, folder);
  // A failed or too-long GetTempPathA leaves base empty before the backslash step.
  std::string base = length > 0 && length < sizeof folder ? std::string(folder, length) : std::string();
  base = IncludeTrailingBackslash(base, SystemLeadBytes());
  for (unsigned n = 0;; ++n) {
    // Example: prefix "res", process 1234, tick 5000 and n 0 give base + "res1234-5000-0.txt". n
    // counts up until no file exists at that path; the file is not created here.
    const std::string path = base + prefix + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount()) + "-" + std::to_string(n) + ".txt";
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return path;
  }
}

void Win32InstallerSystem::WriteWinIniString(const std::string& section, const std::string& key,
                                             const std::string& value) {
  current_.WriteWinIniString(section, key, value);
}

void Win32InstallerSystem::WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                                          const std::string& file) {
  current_.WriteIniString(section, key, value, file);
}

void Win32InstallerSystem::WriteDesktopSetting(const std::string& name, const std::string& value) {
  current_.WriteDesktopSetting(name, value);
}

void Win32InstallerSystem::SetScreensaverActive(bool active) { current_.SetScreensaverActive(active); }

void Win32InstallerSystem::OpenProgram(ShellOwner owner, const std::string& file, const std::string& parameters,
                                       ShowCommand show) {
  const HWND ownerWindow = owner == ShellOwner::Desktop ? GetDesktopWindow() : applicationWindow_;
  ShellExecuteA(ownerWindow, "open", file.c_str(), parameters.c_str(), nullptr,
                show == ShowCommand::Show ? SW_SHOW : SW_SHOWNORMAL);
}

void Win32InstallerSystem::StartDeleteBatch(const std::string& target, const std::string& batchPath) {
  pavonix::StartDeleteBatch(target, batchPath);
}

void Win32InstallerSystem::Pause(int32_t ms) {
  // Only paint messages (and messages other threads send, which any wait for
  // messages handles): the log and the bar stay drawn and Windows does not take
  // the window for hung.  Keys and clicks wait in the queue and are dropped at
  // the end.
  const DWORD start = GetTickCount();
  // A zero or negative ms gives length 0, so the loop dispatches pending paints once and leaves.
  const DWORD length = ms > 0 ? static_cast<DWORD>(ms) : 0;
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        // A quit ends the pause at once and skips DiscardQueuedInput, leaving the message loop to
        // end the program.
        return;
      }
      DispatchMessageA(&msg);
    }
    // Unsigned subtraction stays right across the tick counter's wrap: start 4294967040 and now
    // 256 give 512.
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= length) break;
    // The wait lasts only the remaining time and wakes early for paints or sent messages; the loop
    // then checks the time again.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, length - elapsed, QS_PAINT | QS_SENDMESSAGE);
  }
  DiscardQueuedInput();
}

void DiscardQueuedInput() {
  const struct {
    UINT first;
    UINT last;
  } ranges[] = {
      {WM_KEYFIRST, WM_KEYLAST},
      {WM_MOUSEFIRST, WM_MOUSELAST},
      {WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK},  // the title bar's buttons too
      {WM_NCXBUTTONDOWN, WM_NCXBUTTONDBLCLK},
  };
  MSG msg;
  // Each range is emptied in turn; non-client mouse messages lie outside
  // WM_MOUSEFIRST..WM_MOUSELAST and need their own ranges.
  for (const auto& range : ranges) {
    while (PeekMessageA(&msg, nullptr, range.first, range.last, PM_REMOVE)) {
      // Wine hands out a pending quit whatever the filter; it belongs to the
      // message loop.
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        // Returning is needed because the reposted quit would come back on the next peek, and the
        // draining would never end.
        return;
      }
    }
  }
}

}  // namespace pavonix
