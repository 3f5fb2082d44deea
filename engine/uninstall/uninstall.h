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
#pragma once

#include <string>
#include <vector>

#include "engine/package/errors.h"
#include "engine/package/path_rules.h"
#include "engine/windows/message_dialog.h"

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
  // The self-delete batch (shared/delete_batch.h).
  virtual void StartDeleteBatch(const std::string& target, const std::string& batchPath) = 0;
};

struct UninstallServices {
  UninstallRegistry& registry;
  UninstallFiles& files;
  MessageDialogs& dialogs;
  const LeadBytes& lead;
};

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
// Deletes the package at once and leaves the screensaver file to the batch.
void RemoveScreensaverFiles(UninstallFiles& files, const std::string& packageStem, const LeadBytes& lead);

// The whole mode for the engine at enginePath.
void RunUninstall(const std::string& enginePath, UninstallServices& services);

}  // namespace pavonix
