#include "engine/uninstall/uninstall.h"

#include "shared/exit_codes.h"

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

void RemoveScreensaverFiles(UninstallFiles& files, const std::string& packageStem, const LeadBytes& lead,
                            const std::vector<std::string>& emptyFolders, const std::string& batchFolder) {
  files.RemoveFile(packageStem + ".mpf");
  // A batch outside the screensaver's folder is named after the screensaver:
  // the user's temporary folder is shared with everything else.
  const std::string batch =
      batchFolder.empty()
          ? std::string(FolderPart(packageStem, lead)) + kBatchName
          : IncludeTrailingBackslash(batchFolder, lead) + "TimeDel " + EngineBaseName(packageStem + ".scr", lead) + ".bat";
  files.StartDeleteBatch(packageStem + ".scr", batch, emptyFolders);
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

int RunUninstall(const std::string& enginePath, UninstallServices& services, UninstallOptions options) {
  const std::string stem = PackageStem(enginePath, services.lead);
  const std::string baseName = EngineBaseName(enginePath, services.lead);
  const std::string localAppData = services.files.LocalAppDataFolder();
  const bool perUser = KindOfEngine(enginePath, localAppData, services.lead) == InstallKind::OnlyForMe;
  UninstallRegistry& registry = perUser ? services.userRegistry : services.registry;
  const auto show = [&](const std::string& text, MessageKind kind, MessageButtons buttons) {
    return options.silent ? MessageResult::Yes : services.dialogs.Show(text, kind, buttons);
  };
  if (!services.files.FileExists(stem + ".mpf")) {
    show("Resource file not found!!!", MessageKind::Error, MessageButtons::Ok);
    return options.silent ? kExitMissingFiles : 0;
  }
  if (!perUser && RemovalNeedsElevation(enginePath, services)) {
    // The restarted instance asks its question and removes everything itself;
    // this one only waits.  An instance that was restarted and still lacks the
    // rights (User Account Control switched off for a standard user) must not
    // restart again, nor report a removal it could not do.
    if (!options.elevatedRestart) {
      const ElevatedRun run = services.rights.RestartElevated();
      switch (run.outcome) {
        case ElevatedRun::Outcome::Finished: return run.exitCode;
        case ElevatedRun::Outcome::Declined: break;
        case ElevatedRun::Outcome::Failed:
          if (options.silent) return kExitNoRights;
          throw EPavonixError("Cannot start the removal with administrator rights: " + run.error);
      }
    }
    show(kNeedsAdministratorText, MessageKind::Error, MessageButtons::Ok);
    return options.silent ? kExitNoRights : 1;
  }
  // An engine file name without a dot names no entry: its key path would be
  // the list of all uninstall entries.  Such an engine is treated as one whose
  // entry is missing: the question shows no name and no key is touched.  The
  // quiet uninstall shows no name, so it reads none.
  const bool hasEntryName = !baseName.empty();
  const std::string displayName =
      hasEntryName && !options.silent ? ReadUninstallDisplayName(registry, baseName) : "";
  if (show("Are you sure you want to remove the " + displayName + "?", MessageKind::Confirmation,
           MessageButtons::YesNo) != MessageResult::Yes) {
    return 0;
  }
  if (hasEntryName) DeleteUninstallEntry(registry, baseName);
  show(displayName + " remove completed!!!", MessageKind::Information, MessageButtons::Ok);
  if (!perUser) {
    RemoveScreensaverFiles(services.files, stem, services.lead);
    return kExitOk;
  }
  services.files.RemoveStartMenuShortcuts(baseName);
  // The per-user folder goes once the batch has taken the engine, and the
  // folder of all per-user installs with its last one.  The batch lies in the
  // user's temporary folder, so that it is not itself in the folder it removes.
  RemoveScreensaverFiles(services.files, stem, services.lead,
                         {ExcludeTrailingBackslash(FolderPart(stem, services.lead), services.lead),
                          PerUserInstallsFolder(localAppData, services.lead)},
                         services.files.TemporaryFolder());
  return kExitOk;
}

}  // namespace pavonix
