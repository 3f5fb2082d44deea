// Uninstall mode against a fake registry, file system and message dialogs that
// write what happens into one log, so that the order shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/uninstall/uninstall.h"
#include "shared/exit_codes.h"

namespace pavonix {
namespace {

using Log = std::vector<std::string>;

// Fake registries store keys as full paths that start with a backslash. AddKey on any entry under
// this path also inserts this path itself, so the list of entries exists as a key, and the first
// test checks that it survives.
const std::string kRoot = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Keys are a flat set of full paths, and values sit in one map keyed by "key|name". Only DeleteKey
// writes to the shared log, so reads leave no trace there; the reads counter shows them instead.
struct FakeRegistry final : UninstallRegistry {
  explicit FakeRegistry(Log& l) : log(l) {}
  // A locked key is still in the set but reports as absent. ReadValue therefore returns an empty
  // Value for it, which makes a locked entry look the same to the engine as a missing one.
  bool KeyExists(const std::string& key) override { return keys.count(key) && !locked.count(key); }
  Value ReadValue(const std::string& key, const std::string& name) override {
    // Counted before the existence check, so even a read of a missing key shows up; a test
    // expecting zero proves no read was tried.
    ++reads;
    if (!KeyExists(key)) return {};
    // For example, the display name of the Ocean entry is stored under kRoot +
    // "\\Ocean|DisplayName".
    const auto found = values.find(key + "|" + name);
    return found == values.end() ? Value{} : found->second;
  }
  std::vector<std::string> SubkeyNames(const std::string& key) override {
    std::vector<std::string> names;
    for (const std::string& k : keys) {
      // Direct children only. For the key kRoot + "\\Ocean", holding "...\\Ocean\\Extra" and
      // "...\\Ocean\\Extra\\Deeper", this yields just "Extra": the second path has another
      // backslash after the prefix. The size check skips a bare "key\\" with an empty name. Locked
      // children are listed too.
      if (k.size() > key.size() + 1 && k.rfind(key + "\\", 0) == 0 && k.find('\\', key.size() + 1) == std::string::npos) {
        names.push_back(k.substr(key.size() + 1));
      }
    }
    return names;
  }
  bool DeleteKey(const std::string& key) override {
    // A key with children, or a locked key, is refused with nothing logged, so a tree must be
    // deleted deepest first. A key absent from the set still logs and returns true, so a log
    // without its line shows the engine never asked to delete it.
    if (!SubkeyNames(key).empty() || locked.count(key)) return false;
    log.push_back("delete key " + key);
    keys.erase(key);
    return true;
  }
  void AddKey(const std::string& key) {
    // Inserts every ancestor before the key itself. The search starts at index 1 so the leading
    // backslash does not produce an empty key: "\\Software\\Microsoft" first inserts "\\Software".
    for (size_t at = key.find('\\', 1); at != std::string::npos; at = key.find('\\', at + 1)) keys.insert(key.substr(0, at));
    keys.insert(key);
  }
  // Creates the key and its ancestors, and overwrites any earlier value of that name.
  void SetString(const std::string& key, const std::string& name, const std::string& text) {
    AddKey(key);
    values[key + "|" + name] = Value{ValueKind::String, text};
  }

  // Refers to the log owned by Machine, which every fake shares, so one log shows the order across
  // all the services.
  Log& log;
  std::set<std::string> keys;
  std::set<std::string> locked;  // there, but not with full access
  std::map<std::string, Value> values;
  int reads = 0;
};

struct FakeFiles final : UninstallFiles {
  explicit FakeFiles(Log& l) : log(l) {}
  bool FileExists(const std::string& path) override { return files.count(path) > 0; }
  // Logs even a path not in the set, so the log records every removal that was asked for.
  void RemoveFile(const std::string& path) override {
    log.push_back("delete file " + path);
    files.erase(path);
  }
  // Only logs, and leaves the target in the set. The folders are appended in the order given, so a
  // test can check the order of folder removals.
  void StartDeleteBatch(const std::string& target, const std::string& batchPath,
                        const std::vector<std::string>& emptyFolders) override {
    std::string line = "batch " + target + " by " + batchPath;
    for (const std::string& folder : emptyFolders) line += ", then folder " + folder;
    log.push_back(line);
  }
  std::string LocalAppDataFolder() override { return localAppData; }
  // Fixed, with a trailing backslash; the per-user test expects the batch file to be named
  // directly inside it.
  std::string TemporaryFolder() override { return "C:\\Users\\Ann Lee\\Temp\\"; }
  void RemoveStartMenuShortcuts(const std::string& name) override { log.push_back("remove shortcuts " + name); }
  Log& log;
  std::set<std::string> files;
  std::string localAppData = "C:\\Users\\Ann Lee\\AppData\\Local";
};

struct FakeDialogs final : MessageDialogs {
  explicit FakeDialogs(Log& l) : log(l) {}
  // The logged line is the caption, the button set and the text, for example "Confirm [Yes/No] Are
  // you sure ...". Only a Yes/No dialog returns the scripted answer; an OK dialog always returns
  // Ok.
  MessageResult Show(const std::string& text, MessageKind kind, MessageButtons buttons) override {
    log.push_back(std::string(MessageCaption(kind)) + (buttons == MessageButtons::YesNo ? " [Yes/No] " : " [OK] ") +
                  text);
    return buttons == MessageButtons::YesNo ? answer : MessageResult::Ok;
  }
  Log& log;
  MessageResult answer = MessageResult::Yes;
};

// The rights of the process: which changes the system refuses it, and what the
// prompt of a restart with administrator rights brings.
struct FakeRights final : UninstallRights {
  explicit FakeRights(Log& l) : log(l) {}
  // Limited by default, so a refusal alone decides whether a restart is asked for.
  Elevation ProcessElevation() override { return elevation; }
  bool KeyChangeDenied(const std::string& key) override { return deniedKeys.count(key) > 0; }
  bool FileChangeDenied(const std::string& path) override { return deniedFiles.count(path) > 0; }
  bool FolderChangeDenied(const std::string& folder) override { return deniedFolders.count(folder) > 0; }
  // Logs before returning, so a restart appears in the log even when the prompt then fails or is
  // declined.
  ElevatedRun RestartElevated() override {
    log.push_back("restart elevated");
    return prompt;
  }
  // A machine under User Account Control where nothing is refused.
  Log& log;
  Elevation elevation = Elevation::Limited;
  std::set<std::string> deniedKeys, deniedFiles, deniedFolders;
  // Outcome, the exit code of the restarted engine, and a reason text; the reason is carried into
  // the error of a failed start.
  ElevatedRun prompt{ElevatedRun::Outcome::Finished, 0, {}};
};

// The default machine has the Ocean entry with a name and an uninstall string, an unrelated Other
// entry, and the engine and its package in the system folder. The per-user registry starts empty.
struct Machine {
  Machine() {
    registry.SetString(kRoot + "\\Ocean", "DisplayName", "Ocean Waves");
    registry.SetString(kRoot + "\\Ocean", "UninstallString", "C:\\WINDOWS\\SYSTEM\\Ocean.scr /U");
    registry.SetString(kRoot + "\\Other", "DisplayName", "Other");
    files.files = {"C:\\WINDOWS\\SYSTEM\\Ocean.scr", "C:\\WINDOWS\\SYSTEM\\Ocean.mpf"};
  }
  int Run(const std::string& engine = "C:\\WINDOWS\\SYSTEM\\Ocean.scr", bool restarted = false,
          bool silent = false) {
    // The options are passed in the order restarted, then silent.
    return RunUninstall(engine, services, UninstallOptions{restarted, silent});
  }
  // What a standard user meets in the system folder: the entry, the package
  // and the folder all refuse changes.
  void InSystemFolderWithoutRights() {
    rights.deniedKeys = {kRoot + "\\Ocean"};
    rights.deniedFiles = {"C:\\WINDOWS\\SYSTEM\\Ocean.mpf"};
    // The folder is given with its trailing backslash.
    rights.deniedFolders = {"C:\\WINDOWS\\SYSTEM\\"};
  }

  // Members are built in declaration order, so the log exists before the fakes take references to
  // it, and services is declared last because it binds references to all of them.
  Log log;
  FakeRegistry registry{log};
  FakeRegistry userRegistry{log};
  FakeFiles files{log};
  FakeDialogs dialogs{log};
  LeadBytes lead;
  FakeRights rights{log};
  UninstallServices services{registry, userRegistry, files, dialogs, lead, rights};
};

// The log of a full removal done by this process. It asks first, deletes the entry, reports
// success, deletes the package, and finally hands the engine file to a batch placed next to it.
// Cases that need no restart expect exactly this.
const Log kRemovedHere = {
    "Confirm [Yes/No] Are you sure you want to remove the Ocean Waves?",
    "delete key " + kRoot + "\\Ocean",
    "Information [OK] Ocean Waves remove completed!!!",
    "delete file C:\\WINDOWS\\SYSTEM\\Ocean.mpf",
    "batch C:\\WINDOWS\\SYSTEM\\Ocean.scr by C:\\WINDOWS\\SYSTEM\\TimeDel.bat",
};

TEST(Uninstall, AnsweredYesRemovesEntryThenTellsThenRemovesTheFiles) {
  Machine m;
  // A nested subkey forces removal deepest first, because the fake refuses to delete any key with
  // children.
  m.registry.AddKey(kRoot + "\\Ocean\\Extra\\Deeper");
  m.Run();
  const Log expected = {
      "Confirm [Yes/No] Are you sure you want to remove the Ocean Waves?",
      "delete key " + kRoot + "\\Ocean\\Extra\\Deeper",
      "delete key " + kRoot + "\\Ocean\\Extra",
      "delete key " + kRoot + "\\Ocean",
      "Information [OK] Ocean Waves remove completed!!!",
      "delete file C:\\WINDOWS\\SYSTEM\\Ocean.mpf",
      "batch C:\\WINDOWS\\SYSTEM\\Ocean.scr by C:\\WINDOWS\\SYSTEM\\TimeDel.bat",
  };
  EXPECT_EQ(m.log, expected);
  // Only the Ocean subtree goes; the sibling entry and the list key stay.
  EXPECT_TRUE(m.registry.keys.count(kRoot + "\\Other"));
  EXPECT_TRUE(m.registry.keys.count(kRoot));
}

TEST(Uninstall, AnsweredNoChangesNothing) {
  Machine m;
  m.dialogs.answer = MessageResult::No;
  // A snapshot of the key set, so the comparison below covers every key.
  const auto keys = m.registry.keys;
  m.Run();
  EXPECT_EQ(m.log, Log{"Confirm [Yes/No] Are you sure you want to remove the Ocean Waves?"});
  EXPECT_EQ(m.registry.keys, keys);
  EXPECT_EQ(m.files.files.size(), 2u);
}

TEST(Uninstall, WithoutThePackageSaysSoAndTouchesNothing) {
  Machine m;
  m.files.files.erase("C:\\WINDOWS\\SYSTEM\\Ocean.mpf");
  const auto keys = m.registry.keys;
  m.Run();
  EXPECT_EQ(m.log, Log{"Error [OK] Resource file not found!!!"});
  // No read at all shows that the package is checked before the display name is read.
  EXPECT_EQ(m.registry.reads, 0);
  EXPECT_EQ(m.registry.keys, keys);
}

TEST(Uninstall, EntryNameStopsAtTheFirstDotWhilePackageKeepsTheWholeName) {
  Machine m;
  m.registry.SetString(kRoot + "\\My", "DisplayName", "My Saver");
  m.files.files = {"C:\\WINDOWS\\SYSTEM\\My.Saver.scr", "C:\\WINDOWS\\SYSTEM\\My.Saver.mpf",
                   "C:\\WINDOWS\\SYSTEM\\My.mpf"};
  // The entry key stops at the first dot ("My"), while the package drops only the four-character
  // extension: "My.Saver.scr" gives "My.Saver.mpf". The decoy "My.mpf" must survive.
  m.Run("C:\\WINDOWS\\SYSTEM\\My.Saver.scr");
  const Log expected = {
      "Confirm [Yes/No] Are you sure you want to remove the My Saver?",
      "delete key " + kRoot + "\\My",
      "Information [OK] My Saver remove completed!!!",
      "delete file C:\\WINDOWS\\SYSTEM\\My.Saver.mpf",
      "batch C:\\WINDOWS\\SYSTEM\\My.Saver.scr by C:\\WINDOWS\\SYSTEM\\TimeDel.bat",
  };
  EXPECT_EQ(m.log, expected);
  EXPECT_TRUE(m.files.files.count("C:\\WINDOWS\\SYSTEM\\My.mpf"));
}

TEST(Uninstall, AMissingOrUnopenableEntryShowsNoNameAndStays) {
  // Both cases show an empty name, which gives "the ?" and "Information [OK]  remove completed!!!"
  // with two spaces. No key delete is logged. The locked key stays, and the missing one stays
  // absent.
  for (const bool locked : {false, true}) {
    Machine m;
    if (locked) {
      m.registry.locked.insert(kRoot + "\\Ocean");
    } else {
      m.registry.keys.erase(kRoot + "\\Ocean");
    }
    m.Run();
    const Log expected = {
        "Confirm [Yes/No] Are you sure you want to remove the ?",
        "Information [OK]  remove completed!!!",
        "delete file C:\\WINDOWS\\SYSTEM\\Ocean.mpf",
        "batch C:\\WINDOWS\\SYSTEM\\Ocean.scr by C:\\WINDOWS\\SYSTEM\\TimeDel.bat",
    };
    EXPECT_EQ(m.log, expected) << (locked ? "locked" : "missing");
    EXPECT_EQ(m.registry.keys.count(kRoot + "\\Ocean"), locked ? 1u : 0u);
  }
}

TEST(Uninstall, ADisplayNameOfAnotherTypeIsRaisedBeforeAnythingChanges) {
  Machine m;
  // A value kind other than string makes the engine throw before any dialog, so the log stays
  // empty and the entry stays.
  m.registry.values[kRoot + "\\Ocean|DisplayName"] = {UninstallRegistry::ValueKind::Other, ""};
  try {
    m.Run();
    ADD_FAILURE() << "no error";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Invalid data type for 'DisplayName'");
  }
  EXPECT_TRUE(m.log.empty());
  EXPECT_TRUE(m.registry.keys.count(kRoot + "\\Ocean"));
}

TEST(Uninstall, AnEngineNameWithoutADotTouchesNoKey) {
  Machine m;
  // "OceanXscr" has no dot, and the stem still drops its last four characters: "Ocean" gives the
  // package "Ocean.mpf" and the batch target "Ocean.scr". The name set on the list key itself must
  // not appear, and no read happens.
  m.files.files = {"C:\\Saver\\OceanXscr", "C:\\Saver\\Ocean.mpf"};
  m.registry.values[kRoot + "|DisplayName"] = {UninstallRegistry::ValueKind::String, "the whole list"};
  const auto keys = m.registry.keys;
  m.Run("C:\\Saver\\OceanXscr");
  const Log expected = {
      "Confirm [Yes/No] Are you sure you want to remove the ?",
      "Information [OK]  remove completed!!!",
      "delete file C:\\Saver\\Ocean.mpf",
      "batch C:\\Saver\\Ocean.scr by C:\\Saver\\TimeDel.bat",
  };
  EXPECT_EQ(m.log, expected);
  EXPECT_EQ(m.registry.keys, keys);
  EXPECT_EQ(m.registry.reads, 0);
}

TEST(Uninstall, NamesAreCutByCharacterInDoubleByteCodePages) {
  // hyo is two bytes. Splitting by bytes would see a backslash inside it, so every cut below must
  // step over whole characters.
  const LeadBytes sjis = LeadBytes::CodePage932();
  const std::string hyo = "\x95\x5C";  // a character whose second byte is "\"
  const std::string engine = "C:\\" + hyo + "\\" + hyo + ".scr";
  EXPECT_EQ(EngineBaseName(engine, sjis), hyo);
  EXPECT_EQ(PackageStem(engine, sjis), "C:\\" + hyo + "\\" + hyo);
  // Four characters off the end, not four bytes.
  EXPECT_EQ(PackageStem("C:\\a" + hyo + hyo, sjis), "C:");
  // With fewer than four characters, nothing is left.
  EXPECT_EQ(PackageStem("abc", sjis), "");

  Machine m;
  FakeFiles files(m.log);
  // The batch must be placed in the folder "C:\\" + hyo. A byte-wise search for the last backslash
  // would cut inside the last hyo instead.
  RemoveScreensaverFiles(files, "C:\\" + hyo + "\\" + hyo, sjis);
  EXPECT_EQ(m.log.back(), "batch C:\\" + hyo + "\\" + hyo + ".scr by C:\\" + hyo + "\\TimeDel.bat");
}

TEST(UninstallElevation, WhichRefusalsRestartTheEngineWithAdministratorRights) {
  struct Case {
    const char* label;
    Elevation elevation;
    bool keyDenied, packageDenied, folderDenied;
    bool restarts;
  };
  // Any refusal restarts a limited process. An elevated process, or one on a system without the
  // prompt, never restarts, even when everything refuses.
  const Case cases[] = {
      {"limited, the entry refuses", Elevation::Limited, true, false, false, true},
      {"limited, the package refuses", Elevation::Limited, false, true, false, true},
      {"limited, the folder refuses", Elevation::Limited, false, false, true, true},
      {"limited, everything refuses", Elevation::Limited, true, true, true, true},
      {"limited, nothing refuses", Elevation::Limited, false, false, false, false},
      // With the rights already, or on a system without the prompt, the mode
      // runs here as it always has.
      {"elevated", Elevation::Elevated, true, true, true, false},
      {"no User Account Control", Elevation::Unsupported, true, true, true, false},
  };
  for (const Case& c : cases) {
    Machine m;
    m.rights.elevation = c.elevation;
    if (c.keyDenied) m.rights.deniedKeys.insert(kRoot + "\\Ocean");
    if (c.packageDenied) m.rights.deniedFiles.insert("C:\\WINDOWS\\SYSTEM\\Ocean.mpf");
    if (c.folderDenied) m.rights.deniedFolders.insert("C:\\WINDOWS\\SYSTEM\\");
    // The restart is scripted to finish with 0, so both paths must return 0 and differ only in the
    // log.
    m.rights.prompt = {ElevatedRun::Outcome::Finished, 0, {}};
    const int code = m.Run();
    EXPECT_EQ(code, 0) << c.label;
    // A restart hands over the whole job: this instance asks nothing and
    // removes nothing.
    EXPECT_EQ(m.log, c.restarts ? Log{"restart elevated"} : kRemovedHere) << c.label;
  }
}

TEST(UninstallElevation, TheRestartedInstancesExitCodeIsTheEngines) {
  // Whatever the restarted engine ends with is returned unchanged, and this instance neither
  // deletes nor asks anything.
  for (const int childCode : {0, 1, 7}) {
    Machine m;
    m.InSystemFolderWithoutRights();
    m.rights.prompt = {ElevatedRun::Outcome::Finished, childCode, {}};
    const auto keys = m.registry.keys;
    EXPECT_EQ(m.Run(), childCode);
    EXPECT_EQ(m.log, Log{"restart elevated"});
    EXPECT_EQ(m.registry.keys, keys);
    EXPECT_EQ(m.files.files.size(), 2u);
  }
}

TEST(UninstallElevation, ADeclinedPromptSaysSoChangesNothingAndEndsWithOne) {
  Machine m;
  m.InSystemFolderWithoutRights();
  // Declined: the error is shown after the restart line, nothing changes, and the result is 1.
  m.rights.prompt = {ElevatedRun::Outcome::Declined, 0, {}};
  const auto keys = m.registry.keys;
  EXPECT_EQ(m.Run(), 1);
  const Log expected = {"restart elevated", "Error [OK] Removing the screensaver needs administrator rights!!!"};
  EXPECT_EQ(m.log, expected);
  EXPECT_EQ(m.registry.keys, keys);
  EXPECT_EQ(m.files.files.size(), 2u);
}

TEST(UninstallElevation, ARestartedInstanceWithoutTheRightsReportsNoFalseSuccess) {
  // User Account Control switched off for a standard user: "runas" starts the
  // engine without the rights.  It must neither restart again nor claim a
  // removal that the system refused.
  Machine m;
  m.InSystemFolderWithoutRights();
  const auto keys = m.registry.keys;
  // The restarted flag stops a second restart, so with the refusals still in place the removal is
  // not tried and the result is 1.
  EXPECT_EQ(m.Run("C:\\WINDOWS\\SYSTEM\\Ocean.scr", true), 1);
  EXPECT_EQ(m.log, Log{"Error [OK] Removing the screensaver needs administrator rights!!!"});
  EXPECT_EQ(m.registry.keys, keys);
  EXPECT_EQ(m.files.files.size(), 2u);

  // A restarted instance that has the rights does the job.
  Machine elevated;
  elevated.InSystemFolderWithoutRights();
  elevated.rights.elevation = Elevation::Elevated;
  // Restarted and elevated, the same refusals no longer matter, and the full removal runs here.
  EXPECT_EQ(elevated.Run("C:\\WINDOWS\\SYSTEM\\Ocean.scr", true), 0);
  EXPECT_EQ(elevated.log, kRemovedHere);
}

TEST(UninstallElevation, AStartThatFailsOtherwiseIsRaisedWithItsReason) {
  Machine m;
  m.InSystemFolderWithoutRights();
  // A failed start throws instead of returning, with the reason appended after a colon and a
  // space.
  m.rights.prompt = {ElevatedRun::Outcome::Failed, 0, "The file cannot be found."};
  try {
    m.Run();
    ADD_FAILURE() << "no error";
  } catch (const EPavonixError& e) {
    EXPECT_STREQ(e.what(), "Cannot start the removal with administrator rights: The file cannot be found.");
  }
  EXPECT_EQ(m.log, Log{"restart elevated"});
}

TEST(UninstallElevation, AMissingPackageIsReportedBeforeAnyPrompt) {
  Machine m;
  m.InSystemFolderWithoutRights();
  m.files.files.erase("C:\\WINDOWS\\SYSTEM\\Ocean.mpf");
  // The package check comes before any rights check: although everything refuses, the only line is
  // the error and the result is 0.
  EXPECT_EQ(m.Run(), 0);
  EXPECT_EQ(m.log, Log{"Error [OK] Resource file not found!!!"});
}

TEST(UninstallElevation, AnEngineNameWithoutADotAsksNothingOfTheListOfEntries) {
  // Its key path would be the list itself, which no standard user may change.
  Machine m;
  m.files.files = {"C:\\Saver\\OceanXscr", "C:\\Saver\\Ocean.mpf"};
  // Both spellings of the list path are denied. The run must still begin with the confirmation,
  // not a restart, so no key is checked for that name.
  m.rights.deniedKeys = {kRoot, kRoot + "\\"};
  EXPECT_EQ(m.Run("C:\\Saver\\OceanXscr"), 0);
  EXPECT_EQ(m.log.front(), "Confirm [Yes/No] Are you sure you want to remove the ?");
}

// ---- The quiet uninstall (/U /S) ----

TEST(QuietUninstall, RemovesEverythingWithoutAskingOrTelling) {
  Machine m;
  // The removal goes ahead despite a No answer, which shows that no dialog was consulted; the
  // expected log also has no dialog lines.
  m.dialogs.answer = MessageResult::No;  // never asked
  EXPECT_EQ(m.Run("C:\\WINDOWS\\SYSTEM\\Ocean.scr", false, true), kExitOk);
  const Log expected = {
      "delete key " + kRoot + "\\Ocean",
      "delete file C:\\WINDOWS\\SYSTEM\\Ocean.mpf",
      "batch C:\\WINDOWS\\SYSTEM\\Ocean.scr by C:\\WINDOWS\\SYSTEM\\TimeDel.bat",
  };
  EXPECT_EQ(m.log, expected);
  EXPECT_EQ(m.registry.reads, 0) << "no name to show, none read";
}

TEST(QuietUninstall, FailuresEndWithTheirCodesAndChangeNothing) {
  struct Case {
    const char* label;
    bool packageMissing;
    ElevatedRun::Outcome prompt;
    int code;
    Log log;
  };
  // Silent failures throw and show nothing. A missing package gives kExitMissingFiles with an
  // empty log. A declined prompt and a failed start both give kExitNoRights, with only the restart
  // line in the log.
  const Case cases[] = {
      {"no package", true, ElevatedRun::Outcome::Finished, kExitMissingFiles, {}},
      {"the prompt declined", false, ElevatedRun::Outcome::Declined, kExitNoRights, {"restart elevated"}},
      {"the prompt cannot start", false, ElevatedRun::Outcome::Failed, kExitNoRights, {"restart elevated"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Machine m;
    m.InSystemFolderWithoutRights();
    if (c.packageMissing) m.files.files.erase("C:\\WINDOWS\\SYSTEM\\Ocean.mpf");
    m.rights.prompt = {c.prompt, 0, "no"};
    const auto keys = m.registry.keys;
    const auto files = m.files.files;
    EXPECT_EQ(m.Run("C:\\WINDOWS\\SYSTEM\\Ocean.scr", false, true), c.code);
    EXPECT_EQ(m.log, c.log) << "no message, nothing deleted";
    EXPECT_EQ(m.registry.keys, keys);
    EXPECT_EQ(m.files.files, files);
  }
  // A restarted quiet instance still without the rights says nothing either.
  Machine m;
  m.InSystemFolderWithoutRights();
  // Restarted and silent, still without rights: no restart, no message, kExitNoRights.
  EXPECT_EQ(m.Run("C:\\WINDOWS\\SYSTEM\\Ocean.scr", true, true), kExitNoRights);
  EXPECT_TRUE(m.log.empty());
}

// ---- A per-user install ----

const std::string kPerUser = "C:\\Users\\Ann Lee\\AppData\\Local\\Programs\\Pavonix";

// A second install of the same name, known only to the per-user registry and under its own display
// name, so the logs show which entry was removed.
struct PerUserMachine : Machine {
  PerUserMachine() {
    userRegistry.SetString(kRoot + "\\Ocean", "DisplayName", "Ocean Screensaver");
    files.files.insert({kPerUser + "\\Ocean\\Ocean.scr", kPerUser + "\\Ocean\\Ocean.mpf"});
  }
};

TEST(PerUserUninstall, RemovesItsOwnEntryShortcutsFilesAndFolderAndNothingOfTheInstallForEveryone) {
  for (const bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "quiet" : "asked");
    PerUserMachine m;
    // Everything refuses a limited process in the system folder: no matter here.
    m.InSystemFolderWithoutRights();
    // The folder in another case than the system's name for it.
    const std::string folder = "c:\\users\\ann lee\\appdata\\local\\programs\\pavonix\\Ocean";
    // The package is added at the lower-case path, because the fake matches paths exactly and the
    // engine looks for it there.
    m.files.files.insert(folder + "\\Ocean.mpf");
    // The lower-case path still counts as per-user, and the system folder's refusals trigger no
    // restart.
    EXPECT_EQ(m.Run(folder + "\\Ocean.scr", false, silent), kExitOk);
    Log expected;
    if (!silent) expected.push_back("Confirm [Yes/No] Are you sure you want to remove the Ocean Screensaver?");
    expected.push_back("delete key " + kRoot + "\\Ocean");
    if (!silent) expected.push_back("Information [OK] Ocean Screensaver remove completed!!!");
    expected.push_back("remove shortcuts Ocean");
    // The order is the user entry, then shortcuts by the base name, then the package, then a batch
    // in the temporary folder that removes the engine's folder and then its parent.
    expected.push_back("delete file " + folder + "\\Ocean.mpf");
    // The batch lies outside the folder it removes.
    expected.push_back("batch " + folder + "\\Ocean.scr by C:\\Users\\Ann Lee\\Temp\\TimeDel Ocean.bat, then folder " +
                       folder + ", then folder " + kPerUser);
    EXPECT_EQ(m.log, expected);
    EXPECT_FALSE(m.userRegistry.keys.count(kRoot + "\\Ocean"));
    EXPECT_TRUE(m.registry.keys.count(kRoot + "\\Ocean")) << "the install for everyone keeps its entry";
    EXPECT_TRUE(m.files.files.count("C:\\WINDOWS\\SYSTEM\\Ocean.mpf"));
  }
}

TEST(PerUserUninstall, TheInstallForEveryoneOfTheSameNameRemovesOnlyItself) {
  PerUserMachine m;
  // Run from the system folder, only the machine-wide entry goes; the per-user entry and files
  // stay, and no shortcuts are removed.
  EXPECT_EQ(m.Run("C:\\WINDOWS\\SYSTEM\\Ocean.scr", false, true), kExitOk);
  EXPECT_FALSE(m.registry.keys.count(kRoot + "\\Ocean"));
  EXPECT_TRUE(m.userRegistry.keys.count(kRoot + "\\Ocean"));
  EXPECT_TRUE(m.files.files.count(kPerUser + "\\Ocean\\Ocean.mpf"));
  for (const std::string& line : m.log) EXPECT_EQ(line.find("shortcuts"), std::string::npos) << line;
}

TEST(PerUserUninstall, OnlyTheFolderOfItsOwnNameMakesAnInstallPerUser) {
  const struct {
    std::string engine;
    bool perUser;
  } cases[] = {
      {kPerUser + "\\Ocean\\Ocean.scr", true},
      {kPerUser + "\\Other\\Ocean.scr", false},     // another name's folder
      {kPerUser + "\\Ocean.scr", false},             // the folder of all installs
      {kPerUser + "\\Ocean\\Sub\\Ocean.scr", false},
      {"C:\\Users\\Ann Lee\\Ocean\\Ocean.scr", false},
  };
  // Only an engine in local app data, under Programs\Pavonix\<its own base name>, is per-user.
  // Another name's folder, the parent folder, a deeper folder or any other path is for everyone.
  for (const auto& c : cases) {
    EXPECT_EQ(KindOfEngine(c.engine, "C:\\Users\\Ann Lee\\AppData\\Local", LeadBytes()),
              c.perUser ? InstallKind::OnlyForMe : InstallKind::ForEveryone)
        << c.engine;
  }
  // Without a known local app data folder, no path can match, so the install is for everyone.
  EXPECT_EQ(KindOfEngine(kPerUser + "\\Ocean\\Ocean.scr", "", LeadBytes()), InstallKind::ForEveryone)
      << "no local application data folder known";
}

}  // namespace
}  // namespace pavonix
