#include "engine/uninstall/uninstall_win32.h"

#include <windows.h>

#include <string>
#include <vector>

#include "engine/package/saver_comm.h"
#include "engine/system/arguments.h"
#include "engine/system/elevation_win32.h"
#include "engine/uninstall/uninstall.h"
#include "ui/handles_win32.h"
#include "ui/message_dialog_win32.h"
#include "shared/delete_batch.h"
#include "shared/user_folders_win32.h"

namespace pavonix {
namespace {

// Our key paths start at the root with a "\"; the registry functions take
// them without it.
std::string SubkeyOfRoot(const std::string& key) { return !key.empty() && key[0] == '\\' ? key.substr(1) : key; }

class Win32UninstallRegistry final : public UninstallRegistry {
 public:
  explicit Win32UninstallRegistry(HKEY root) : root_(root) {}

  bool KeyExists(const std::string& key) override { return static_cast<bool>(OpenFullAccess(key)); }

  Value ReadValue(const std::string& key, const std::string& name) override {
    const ui::RegistryKey h = OpenFullAccess(key);
    if (!h) return {};
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(h.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ) return Value{ValueKind::Other, {}};
    std::vector<char> data(size + 1, '\0');
    if (RegQueryValueExA(h.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS) {
      return {};
    }
    // Taken as stored (an expandable string is not expanded), up to its first
    // NUL, whether or not the writer ended it with one.
    return Value{ValueKind::String, std::string(data.data())};
  }

  std::vector<std::string> SubkeyNames(const std::string& key) override {
    std::vector<std::string> names;
    const ui::RegistryKey h = OpenFullAccess(key);
    if (!h) return names;
    for (DWORD index = 0;; ++index) {
      char name[256];  // the longest key name the registry allows is 255 characters
      DWORD length = sizeof name;
      if (RegEnumKeyExA(h.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, length);
    }
    return names;
  }

  bool DeleteKey(const std::string& key) override {
    return RegDeleteKeyA(root_, SubkeyOfRoot(key).c_str()) == ERROR_SUCCESS;
  }

 private:
  ui::RegistryKey OpenFullAccess(const std::string& key) {
    HKEY h = nullptr;
    if (RegOpenKeyExA(root_, SubkeyOfRoot(key).c_str(), 0, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS) return {};
    return ui::RegistryKey(h);
  }

  HKEY root_;
};

class Win32UninstallFiles final : public UninstallFiles {
 public:
  bool FileExists(const std::string& path) override {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  void RemoveFile(const std::string& path) override { DeleteFileA(path.c_str()); }
  void StartDeleteBatch(const std::string& target, const std::string& batchPath,
                        const std::vector<std::string>& emptyFolders) override {
    pavonix::StartDeleteBatch(target, batchPath, emptyFolders);
  }
  std::string LocalAppDataFolder() override { return pavonix::LocalAppDataFolder(); }
  std::string TemporaryFolder() override {
    char folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof folder, folder);
    return length > 0 && length < sizeof folder ? std::string(folder, length) : std::string();
  }
  void RemoveStartMenuShortcuts(const std::string& name) override { pavonix::RemoveStartMenuShortcuts(name); }
};

class Win32UninstallRights final : public UninstallRights {
 public:
  Elevation ProcessElevation() override { return pavonix::ProcessElevation(); }
  bool KeyChangeDenied(const std::string& key) override { return MachineKeyWriteDenied(key); }
  bool FileChangeDenied(const std::string& path) override {
    return FileWriteDenied(path) || FileDeleteDenied(path);
  }
  bool FolderChangeDenied(const std::string& folder) override { return FolderWriteDenied(folder); }
  ElevatedRun RestartElevated() override {
    // Uninstall mode has no window that could own the prompt.
    return RunSelfElevated(nullptr, ElevatedRestartParameters(GetCommandLineA()));
  }
};

}  // namespace

int RunUninstall(bool elevatedRestart, bool silent) {
  Win32UninstallRegistry registry(HKEY_LOCAL_MACHINE);
  Win32UninstallRegistry userRegistry(HKEY_CURRENT_USER);
  Win32UninstallFiles files;
  ui::Win32MessageDialogs dialogs;
  Win32UninstallRights rights;
  UninstallServices services{registry, userRegistry, files, dialogs, SystemLeadBytes(), rights};
  // The long path: the system may have started the engine by its short one
  // (SCRNSAVE.EXE names it so), and the kind of install is told by the folder.
  return RunUninstall(LongPath(EngineFilePath()), services, UninstallOptions{elevatedRestart, silent});
}

}  // namespace pavonix
