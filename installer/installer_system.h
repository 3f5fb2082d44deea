// What the installer asks of the system, behind an interface the installer owns.
//
// The Win32 implementation (installer_system_win32) is the real one; the unit
// tests give the window model an in-memory stand-in, so that the install
// sequence's files, registry values, profile entries and started programs can be
// checked without Windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/package/file_access.h"
#include "engine/system/elevation.h"
#include "paths/path_rules.h"
#include "shared/current_screensaver.h"
#include "shared/install_layout.h"
#include "ui/message_dialog.h"

namespace pavonix {

// The two registry roots an uninstall entry goes under.
enum class RegistryRoot { LocalMachine, CurrentUser };

// A registry key opened for writing.
class RegistryKeyWriter {
 public:
  virtual ~RegistryKeyWriter() = default;
  // Writes a string value (REG_SZ); false when the system refused it.
  virtual bool SetString(const std::string& name, const std::string& value) = 0;
};

// Who owns a program start's error messages: the installer's application
// window, or the desktop.
enum class ShellOwner { Application, Desktop };
// The show command handed to the started program: SW_SHOW or SW_SHOWNORMAL.
enum class ShowCommand { Show, ShowNormal };

// What the installer may do with administrator rights.
enum class AdministratorRights {
  Held,      // the process has them, or the system knows no such thing
  ByPrompt,  // an administrator's process without them, which the prompt gives them
  None,      // a standard user's: only another account's password could give them
};

class InstallerSystem : public CurrentScreensaverSettings {
 public:
  virtual ~InstallerSystem() = default;

  // The running program's full path, as the system reports its file name.
  virtual std::string ProgramPath() = 0;
  // The system's ANSI code page, for taking paths and names apart.
  virtual const LeadBytes& Lead() = 0;

  virtual FileAccess& Files() = 0;
  // The plain system deletion: false when the file stays (missing, in use,
  // read-only).
  virtual bool RemoveFile(const std::string& path) = 0;
  // The Windows system folder without a trailing backslash; empty when the
  // system cannot say.  The installer copies into it.
  virtual std::string SystemDirectory() = 0;
  // The folder in which every program finds what the installer copied into
  // SystemDirectory(), for the paths it records (the uninstall entry,
  // SYSTEM.INI).  The same folder, except for a 32-bit installer on 64-bit
  // Windows: the system redirects its copies into the folder that
  // GetSystemWow64Directory names, and 64-bit programs (the list of installed
  // programs, the program that starts screensavers) find them only there.
  virtual std::string InstalledSystemDirectory() = 0;
  // The short (8.3) form of an existing file's path, as the file system made
  // it; empty when the system gives none.
  virtual std::string ShortPath(const std::string& path) = 0;

  // The user's local application data folder, without a trailing backslash;
  // empty when the system cannot say.
  virtual std::string LocalAppDataFolder() = 0;
  // Creates the folder and every missing folder above it; true when it exists
  // afterwards.
  virtual bool CreateFolder(const std::string& path) = 0;

  // Opens the key below the root (path relative to it) with full access,
  // creating it when missing; null when that fails.
  virtual std::unique_ptr<RegistryKeyWriter> CreateKey(RegistryRoot root, const std::string& path) = 0;
  // The folder folderName in the user's Start-menu Programs, with the shortcuts
  // to the engine at enginePath (replacing shortcuts of the same names); false
  // when one cannot be made.
  virtual bool CreateShortcuts(const std::string& folderName, const std::vector<StartMenuShortcut>& shortcuts,
                               const std::string& enginePath) = 0;

  // The administrator rights of this process.
  virtual AdministratorRights Rights() = 0;
  // Starts this program again with the verb "runas" and parameters, and waits
  // for it; the window keeps being drawn meanwhile.  Declined when the user
  // answered the prompt with No.
  virtual ElevatedRun RunElevated(const std::string& parameters) = 0;
  // A path for a new file in the user's temporary folder, named after prefix.
  virtual std::string TemporaryFilePath(const std::string& prefix) = 0;

  // ShellExecuteA with the verb "open"; the result is ignored.
  virtual void OpenProgram(ShellOwner owner, const std::string& file, const std::string& parameters,
                           ShowCommand show) = 0;
  // The self-delete batch: writes it at batchPath and starts it.  Raises the
  // system's input/output error when the batch cannot be written.
  virtual void StartDeleteBatch(const std::string& target, const std::string& batchPath) = 0;

  // Waits ms milliseconds.  The window keeps repainting meanwhile but takes no
  // input: a click during the install must not start anything.
  virtual void Pause(int32_t ms) = 0;

  virtual MessageDialogs& Dialogs() = 0;
};

}  // namespace pavonix
