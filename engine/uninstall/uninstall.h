// Uninstall mode: removes an installed screensaver: its uninstall entry, its
// package and, once the engine has ended, the engine's own file.
//
// The sequence talks to the system only through the interfaces below, so that
// every path runs in tests against fakes; uninstall_win32 gives the real ones.
//
// The names come from the engine's own path, cut in the system's code page
// (path_rules.h):
//   package stem      the path without its last four characters (".scr")
//   engine base name  the file name up to its first dot; it names the entry
// so My.Saver.scr removes the entry "My" and the package My.Saver.mpf.
//
// An install for everyone has its entry under HKEY_LOCAL_MACHINE and its files
// usually in the system folder: under User Account Control only administrator
// rights may change them.  An engine without them that would need them starts
// itself again with them (UninstallRights) and hands the whole job to that
// instance, instead of failing half-way or reporting success for what it could
// not remove.
//
// A per-user install (shared/install_layout.h), told by the folder the engine
// runs from, has its entry under HKEY_CURRENT_USER and Start-menu shortcuts,
// and its folder goes too once it is empty; it needs no rights.  So a per-user
// install and one for everyone of the same name each remove only themselves.
//
// The quiet uninstall (/U /S) asks nothing and shows nothing: it removes
// everything at once and ends with an exit code of shared/exit_codes.h.
#pragma once

#include <string>
#include <vector>

#include "engine/package/errors.h"
#include "engine/system/elevation.h"
#include "paths/path_rules.h"
#include "shared/install_layout.h"
#include "ui/message_dialog.h"

namespace pavonix {

// "Invalid data type for '%s'", with the value's name in place of %s.
class ERegistryException : public EPavonixError {
 public:
  using EPavonixError::EPavonixError;
  static ERegistryException InvalidDataType(const std::string& valueName);
};

// Keys under HKEY_LOCAL_MACHINE, by their full path from the root ("\Software\...").
// A key counts as there only when it opens with full access rights.
class UninstallRegistry {
 public:
  enum class ValueKind { None, String, Other };
  struct Value {
    ValueKind kind = ValueKind::None;
    std::string text;  // a string value as stored, not expanded
  };

  virtual ~UninstallRegistry() = default;
  // Opens the key without creating it and closes it again.
  virtual bool KeyExists(const std::string& key) = 0;
  // A value of an existing key; kind None when the key or the value is missing.
  virtual Value ReadValue(const std::string& key, const std::string& name) = 0;
  // The names of the key's direct subkeys.
  virtual std::vector<std::string> SubkeyNames(const std::string& key) = 0;
  // Deletes a key that has no subkeys; false when it cannot.
  virtual bool DeleteKey(const std::string& key) = 0;
};

class UninstallFiles {
 public:
  virtual ~UninstallFiles() = default;
  // True for an existing file, false for a folder or nothing.
  virtual bool FileExists(const std::string& path) = 0;
  // The system's plain file deletion; a failure is not reported.
  virtual void RemoveFile(const std::string& path) = 0;
  // The self-delete batch (shared/delete_batch.h), with the folders it removes
  // after itself when they are empty.
  virtual void StartDeleteBatch(const std::string& target, const std::string& batchPath,
                                const std::vector<std::string>& emptyFolders) = 0;
  // The user's local application data folder, and the user's temporary
  // folder; empty when the system cannot say.
  virtual std::string LocalAppDataFolder() = 0;
  virtual std::string TemporaryFolder() = 0;
  // The Start-menu folder of a per-user install of the name, and its shortcuts.
  virtual void RemoveStartMenuShortcuts(const std::string& name) = 0;
};

// What this process may change, and the start of an instance that may.
class UninstallRights {
 public:
  virtual ~UninstallRights() = default;
  virtual Elevation ProcessElevation() = 0;
  // True only when access is refused for lack of rights; a key or file that is
  // missing or busy is no matter of rights.
  virtual bool KeyChangeDenied(const std::string& key) = 0;
  virtual bool FileChangeDenied(const std::string& path) = 0;
  // Creating files in the folder (the self-delete batch goes there).
  virtual bool FolderChangeDenied(const std::string& folder) = 0;
  // Starts the engine again with administrator rights, with the same arguments
  // and kElevatedRestartSwitch after them, and waits for it to end.
  virtual ElevatedRun RestartElevated() = 0;
};

struct UninstallServices {
  UninstallRegistry& registry;      // HKEY_LOCAL_MACHINE
  UninstallRegistry& userRegistry;  // HKEY_CURRENT_USER
  UninstallFiles& files;
  MessageDialogs& dialogs;
  const LeadBytes& lead;
  UninstallRights& rights;
};

// The error box of an engine that may not remove the screensaver: shown when the
// user declines the prompt, or when even the restarted instance lacks the rights.
inline constexpr char kNeedsAdministratorText[] = "Removing the screensaver needs administrator rights!!!";

// The key of the uninstall entry for an engine base name.
std::string UninstallKeyPath(const std::string& engineBaseName);
// The engine path without its last four characters (never splitting a
// double-byte character); empty for a shorter path.
std::string PackageStem(const std::string& enginePath, const LeadBytes& lead);
// The engine's file name up to its first dot; empty when the name has none.
std::string EngineBaseName(const std::string& enginePath, const LeadBytes& lead);

// The entry's "DisplayName", or "" when the key does not open or has no such
// value.  Raises "Invalid data type for 'DisplayName'" for a value that is not
// a string.
std::string ReadUninstallDisplayName(UninstallRegistry& registry, const std::string& engineBaseName);
bool UninstallEntryExists(UninstallRegistry& registry, const std::string& keyPath);
// Deletes the entry with all its subkeys, deepest first; nothing when it is not
// there.  Failures are not reported.
void DeleteUninstallEntry(UninstallRegistry& registry, const std::string& engineBaseName);
// Deletes the package at once and leaves the screensaver file to the batch,
// which then removes emptyFolders where they are empty.  The batch lies in
// batchFolder, by default the screensaver's own.
void RemoveScreensaverFiles(UninstallFiles& files, const std::string& packageStem, const LeadBytes& lead,
                            const std::vector<std::string>& emptyFolders = {}, const std::string& batchFolder = {});

// Whether removing the screensaver needs rights this process does not have: the
// entry, the package or the folder refuses it.  Never on a system without User
// Account Control, nor in a process that has administrator rights already.
bool RemovalNeedsElevation(const std::string& enginePath, UninstallServices& services);

struct UninstallOptions {
  // This instance was started by RestartElevated.
  bool elevatedRestart = false;
  // The quiet uninstall.
  bool silent = false;
};

// The whole mode for the engine at enginePath (its long path); returns the
// exit code.
//
// Where the removal needs rights the process does not have, the mode runs in an
// instance started with them and ends with its exit code; when the user
// declines the prompt, or the restarted instance still lacks the rights, it
// shows kNeedsAdministratorText, changes nothing and returns 1 (quiet:
// kExitNoRights, without the message).  Without its package the quiet
// uninstall ends with kExitMissingFiles and changes nothing.
int RunUninstall(const std::string& enginePath, UninstallServices& services, UninstallOptions options = {});

}  // namespace pavonix
