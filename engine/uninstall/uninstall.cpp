#include "engine/uninstall/uninstall.h"

namespace pavonix {
namespace {

constexpr char kUninstallRoot[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kDisplayName[] = "DisplayName";
constexpr char kBatchName[] = "TimeDel.bat";

void DeleteKeyTree(UninstallRegistry& registry, const std::string& key) {
  // Windows NT refuses to delete a key that still has subkeys.
  for (const std::string& subkey : registry.SubkeyNames(key)) DeleteKeyTree(registry, key + "\\" + subkey);
  registry.DeleteKey(key);
}

}  // namespace

ERegistryException ERegistryException::InvalidDataType(const std::string& valueName) {
  return ERegistryException("Invalid data type for '" + valueName + "'");
}

std::string UninstallKeyPath(const std::string& engineBaseName) { return kUninstallRoot + engineBaseName; }

std::string PackageStem(const std::string& enginePath, const LeadBytes& lead) {
  std::string_view stem = enginePath;
  for (int i = 0; i < 4; ++i) {
    const size_t last = LastCharStart(stem, lead);
    if (last == std::string_view::npos) return {};
    stem = stem.substr(0, last);
  }
  return std::string(stem);
}

std::string EngineBaseName(const std::string& enginePath, const LeadBytes& lead) {
  const std::string_view name = NamePart(enginePath, lead);
  const size_t dot = FindFirstCharOf(name, ".", lead);
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(0, dot));
}

std::string ReadUninstallDisplayName(UninstallRegistry& registry, const std::string& engineBaseName) {
  const UninstallRegistry::Value value = registry.ReadValue(UninstallKeyPath(engineBaseName), kDisplayName);
  switch (value.kind) {
    case UninstallRegistry::ValueKind::None: return {};
    case UninstallRegistry::ValueKind::String: return value.text;
    case UninstallRegistry::ValueKind::Other: break;
  }
  throw ERegistryException::InvalidDataType(kDisplayName);
}

bool UninstallEntryExists(UninstallRegistry& registry, const std::string& keyPath) {
  return registry.KeyExists(keyPath);
}

void DeleteUninstallEntry(UninstallRegistry& registry, const std::string& engineBaseName) {
  const std::string key = UninstallKeyPath(engineBaseName);
  if (UninstallEntryExists(registry, key)) DeleteKeyTree(registry, key);
}

void RemoveScreensaverFiles(UninstallFiles& files, const std::string& packageStem, const LeadBytes& lead) {
  files.RemoveFile(packageStem + ".mpf");
  files.StartDeleteBatch(packageStem + ".scr", std::string(FolderPart(packageStem, lead)) + kBatchName);
}

bool RemovalNeedsElevation(const std::string& enginePath, UninstallServices& services) {
  if (services.rights.ProcessElevation() != Elevation::Limited) return false;
  const std::string stem = PackageStem(enginePath, services.lead);
  const std::string baseName = EngineBaseName(enginePath, services.lead);
  UninstallRights& rights = services.rights;
  return (!baseName.empty() && rights.KeyChangeDenied(UninstallKeyPath(baseName))) ||
         rights.FileChangeDenied(stem + ".mpf") ||
         rights.FolderChangeDenied(std::string(FolderPart(stem, services.lead)));
}

int RunUninstall(const std::string& enginePath, UninstallServices& services, bool elevatedRestart) {
  const std::string stem = PackageStem(enginePath, services.lead);
  const std::string baseName = EngineBaseName(enginePath, services.lead);
  if (!services.files.FileExists(stem + ".mpf")) {
    services.dialogs.Show("Resource file not found!!!", MessageKind::Error, MessageButtons::Ok);
    return 0;
  }
  if (RemovalNeedsElevation(enginePath, services)) {
    // The restarted instance asks its question and removes everything itself;
    // this one only waits.  An instance that was restarted and still lacks the
    // rights (User Account Control switched off for a standard user) must not
    // restart again, nor report a removal it could not do.
    if (!elevatedRestart) {
      const ElevatedRun run = services.rights.RestartElevated();
      switch (run.outcome) {
        case ElevatedRun::Outcome::Finished: return run.exitCode;
        case ElevatedRun::Outcome::Declined: break;
        case ElevatedRun::Outcome::Failed:
          throw EPavonixError("Cannot start the removal with administrator rights: " + run.error);
      }
    }
    services.dialogs.Show(kNeedsAdministratorText, MessageKind::Error, MessageButtons::Ok);
    return 1;
  }
  // An engine file name without a dot names no entry: its key path would be
  // the list of all uninstall entries.  Such an engine is treated as one whose
  // entry is missing: the question shows no name and no key is touched.
  const bool hasEntryName = !baseName.empty();
  const std::string displayName = hasEntryName ? ReadUninstallDisplayName(services.registry, baseName) : "";
  if (services.dialogs.Show("Are you sure you want to remove the " + displayName + "?", MessageKind::Confirmation,
                            MessageButtons::YesNo) != MessageResult::Yes) {
    return 0;
  }
  if (hasEntryName) DeleteUninstallEntry(services.registry, baseName);
  services.dialogs.Show(displayName + " remove completed!!!", MessageKind::Information, MessageButtons::Ok);
  RemoveScreensaverFiles(services.files, stem, services.lead);
  return 0;
}

}  // namespace pavonix
