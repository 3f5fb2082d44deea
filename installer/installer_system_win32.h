// The installer's system on Windows: files, the registry, the profile files, the
// screensaver switch, program starts, the self-delete batch and the dialogs.
#pragma once

#include <windows.h>

#include "ui/message_dialog_win32.h"
#include "installer/installer_system.h"
#include "shared/current_screensaver_win32.h"

namespace pavonix {

class Win32InstallerSystem : public InstallerSystem {
 public:
  // The window that owns the programs the install starts (the application
  // window, whose taskbar button is the installer's).
  void SetApplicationWindow(HWND window) { applicationWindow_ = window; }

  std::string ProgramPath() override;
  const LeadBytes& Lead() override;
  FileAccess& Files() override;
  bool RemoveFile(const std::string& path) override;
  std::string SystemDirectory() override;
  std::string InstalledSystemDirectory() override;
  std::string ShortPath(const std::string& path) override;
  std::string LocalAppDataFolder() override;
  bool CreateFolder(const std::string& path) override;
  std::unique_ptr<RegistryKeyWriter> CreateKey(RegistryRoot root, const std::string& path) override;
  bool CreateShortcuts(const std::string& folderName, const std::vector<StartMenuShortcut>& shortcuts,
                       const std::string& enginePath) override;
  AdministratorRights Rights() override;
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
  MessageDialogs& Dialogs() override { return dialogs_; }

 private:
  HWND applicationWindow_ = nullptr;
  ui::Win32MessageDialogs dialogs_;
  Win32CurrentScreensaverSettings current_;
};

// Drops the keyboard and mouse input that reached this thread's windows while a
// handler kept them waiting: a click on Install must not start the install
// again, and an Enter pressed meanwhile must not answer the dialog that ends it
// before the user has read it.
void DiscardQueuedInput();

}  // namespace pavonix
