// Stand-ins for the installer's system and window: files in memory, a registry
// of maps, recorded profile writes, program starts, dialogs and pauses, and a
// journal that keeps the order of everything that happened.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/package/memory_file_access.h"
#include "installer/installer_system.h"
#include "installer/main_form.h"

namespace pavonix::test {

using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const std::string& text);

struct ShownDialog {
  std::string text;
  MessageKind kind;
  MessageButtons buttons;
};

struct ProgramStart {
  ShellOwner owner;
  std::string file;
  std::string parameters;
  ShowCommand show;
};

struct ProfileWrite {
  std::string file;  // "WIN.INI" for WriteProfileString
  std::string section;
  std::string key;
  std::string value;
};

struct BatchStart {
  std::string target;
  std::string batchPath;
};

struct ShortcutsMade {
  std::string folderName;
  std::vector<StartMenuShortcut> shortcuts;
  std::string enginePath;
};

class FakeInstallerSystem : public InstallerSystem, public MessageDialogs {
 public:
  std::string ProgramPath() override { return programPath; }
  const LeadBytes& Lead() override { return lead; }
  FileAccess& Files() override { return files; }
  bool RemoveFile(const std::string& path) override;
  std::string SystemDirectory() override { return systemDir; }
  std::string InstalledSystemDirectory() override { return wow64SystemDir.value_or(systemDir); }
  std::string ShortPath(const std::string& path) override;
  std::string LocalAppDataFolder() override { return localAppData; }
  bool CreateFolder(const std::string& path) override;
  std::unique_ptr<RegistryKeyWriter> CreateKey(RegistryRoot root, const std::string& path) override;
  bool CreateShortcuts(const std::string& folderName, const std::vector<StartMenuShortcut>& shortcuts,
                       const std::string& enginePath) override;
  AdministratorRights Rights() override { return rights; }
  ElevatedRun RunElevated(const std::string& parameters) override;
  std::string TemporaryFilePath(const std::string& prefix) override;
  void WriteWinIniString(const std::string& section, const std::string& key, const std::string& value) override;
  void WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                      const std::string& file) override;
  void WriteDesktopSetting(const std::string& name, const std::string& value) override;
  void SetScreensaverActive(bool active) override;
  void OpenProgram(ShellOwner owner, const std::string& file, const std::string& parameters, ShowCommand show) override;
  void StartDeleteBatch(const std::string& target, const std::string& batchPath) override;
  void Pause(int32_t ms) override;
  MessageDialogs& Dialogs() override { return *this; }
  MessageResult Show(const std::string& text, MessageKind kind, MessageButtons buttons) override;

  // A file in the memory file system, or nothing.
  std::optional<std::string> FileText(const std::string& path) const;

  std::string programPath = "C:\\Setup\\corvessa.exe";
  std::string systemDir = "C:\\WINDOWS\\SYSTEM";
  // Set for a 32-bit installer on 64-bit Windows: the folder its copies land in.
  std::optional<std::string> wow64SystemDir;
  // The file system's short paths of existing files; a file without one has
  // none (ShortPath gives "").
  std::map<std::string, std::string> shortPaths;
  LeadBytes lead;
  MemoryFileAccess files;

  // HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER: key path -> value name -> string.
  std::map<std::string, std::map<std::string, std::string>> registry;
  std::map<std::string, std::map<std::string, std::string>> userRegistry;
  bool keyCreationFails = false;
  std::string valueThatFails;  // SetString of this value name fails

  std::string localAppData = "C:\\Users\\Ann Lee\\AppData\\Local";
  std::vector<std::string> folders;  // made by CreateFolder
  bool folderCreationFails = false;
  std::vector<ShortcutsMade> shortcuts;
  bool shortcutsFail = false;
  // HKEY_CURRENT_USER\Control Panel\Desktop: value name -> string.
  std::map<std::string, std::string> desktop;

  AdministratorRights rights = AdministratorRights::Held;
  // The second instance, started with "runas": what the prompt brings, and
  // what the instance does (on a system of its own, the same files and
  // registry) before it ends with its exit code.
  std::vector<std::string> elevatedStarts;  // the parameters of each start
  ElevatedRun::Outcome prompt = ElevatedRun::Outcome::Finished;
  std::function<int(const std::string& parameters)> elevatedInstance;

  std::vector<ProfileWrite> profileWrites;
  std::optional<bool> screensaverActive;
  std::vector<ProgramStart> programStarts;
  std::vector<BatchStart> batches;
  bool batchWriteFails = false;
  std::vector<int32_t> pauses;
  std::vector<ShownDialog> dialogs;
  // Called while a dialog is up, as a user would look at the window meanwhile.
  std::function<void(const ShownDialog&)> onDialog;

  // Everything in order: "delete <path>", "key <path>" (HKEY_CURRENT_USER:
  // "user key <path>"), "value <name>=<data>", "profile <file> <key>=<value>",
  // "desktop <name>=<value>", "active", "start <file> <parameters>",
  // "batch <target>", "pause <ms>", "dialog <text>", "folder <path>",
  // "shortcuts <folder>", "runas <parameters>".
  std::vector<std::string> journal;
};

class FakeView : public InstallerView {
 public:
  explicit FakeView(std::vector<std::string>* journal = nullptr) : journal_(journal) {}
  void ActivateSkin() override { skinActive = true; }
  void SetCaption(const std::string& text) override { caption = text; }
  void SetTitle(const std::string& text) override { title = text; }
  void SetInstallText(const std::string& text) override { installText = text; }
  void SetMemoLeft(InstallerMemo memo, int left96) override {
    (memo == InstallerMemo::MemoInstall ? memoInstallLeft : memoSetupLeft) = left96;
  }
  void ClearLog() override { log.clear(); }
  void AppendLog(const std::string& line) override { log.push_back(line); }
  int Progress() override { return progress; }
  void SetProgress(int position) override;
  void SetCloseTimer(bool enabled) override { closeTimer = enabled; }
  void Close() override;
  void ShowInstallKind(InstallKind kind, bool withShield) override {
    shownKind = kind;
    shield = withShield;
  }

  bool skinActive = false;
  std::string caption = "design caption";
  std::string title = "design title";
  std::string installText;
  int memoInstallLeft = TMainForm::kMemoLeft;
  int memoSetupLeft = TMainForm::kMemoLeft;
  std::vector<std::string> log{"design log"};
  int progress = 0;
  bool closeTimer = false;
  bool closed = false;
  std::optional<InstallKind> shownKind;
  bool shield = false;

 private:
  std::vector<std::string>* journal_;
};

// An installer folder C:\Setup\ with corvessa.exe's neighbours, a system folder
// C:\WINDOWS\SYSTEM, and the model over both.
struct InstallerFixture {
  InstallerFixture();
  // setup.inf with this first line (and a second one that must not matter).
  void SetupInf(const std::string& firstLine);
  // FormCreate, as the window does when it is made.
  void Create() { form.FormCreate(); }

  FakeInstallerSystem system;
  FakeView view{&system.journal};
  TMainForm form{system, view};
  Bytes engine;
  Bytes package;
};

}  // namespace pavonix::test
