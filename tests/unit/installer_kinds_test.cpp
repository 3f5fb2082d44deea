// The two kinds of install (for everyone, only for me), the part for everyone
// that a second instance does with administrator rights, and the unattended
// install with its exit codes, against the installer's stand-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/system/arguments.h"
#include "installer/elevated_part.h"
#include "installer/installer_options.h"
#include "installer/silent_install.h"
#include "shared/exit_codes.h"
#include "tests/unit/installer_support.h"

namespace pavonix {
namespace {

using test::BytesOf;
using test::InstallerFixture;

// The per-user install goes into the user's local Programs under the screensaver's name. The
// engine there is named "<name>.scr".
const std::string kUserFolder = "C:\\Users\\Ann Lee\\AppData\\Local\\Programs\\Pavonix\\Ocean Waves";
const std::string kUserEngine = kUserFolder + "\\Ocean Waves.scr";
// The uninstall entry's key is kUninstallKey followed by the name. The same key is looked up in
// the machine registry and in the user registry.
const std::string kEntry = std::string(kUninstallKey) + "Ocean Waves";

// True when any journal line starts with prefix. It is used to prove no "delete " line was
// written.
bool Contains(const std::vector<std::string>& journal, const std::string& prefix) {
  return std::any_of(journal.begin(), journal.end(), [&](const std::string& l) { return l.starts_with(prefix); });
}

// The second instance, as "runas" starts it: the same installer folder, the same
// machine, its own process.
void InstanceRunsOnTheSameMachine(InstallerFixture& f) {
  f.system.elevatedInstance = [&f](const std::string& parameters) {
    const std::vector<std::string> arguments = SplitCommandLine("corvessa.exe " + parameters);
    const InstallerOptions options = ParseInstallerArguments(arguments);
    EXPECT_TRUE(options.elevatedPart) << parameters;
    f.system.journal.push_back("instance starts");
    const int code = RunElevatedPart(f.system, options.resultFile);
    f.system.journal.push_back("instance ends " + std::to_string(code));
    return code;
  };
}

TEST(InstallKinds, OnlyForMePutsEverythingInTheUsersOwnPlaces) {
  InstallerFixture f;
  // A folder that is there already, with a file of the user's: it stays.
  f.system.files.SetFile(kUserFolder + "\\notes.txt", BytesOf("mine"));
  f.system.files.SetFile(kUserEngine, BytesOf("older engine"));
  // The start path the system receives is this short form of the engine path, not the long one.
  f.system.shortPaths[kUserEngine] = "C:\\Users\\ANNLEE~1\\AppData\\Local\\Programs\\Pavonix\\OCEANW~1\\OCEANW~1.SCR";
  f.system.rights = AdministratorRights::None;
  f.Create();
  EXPECT_EQ(f.view.shownKind, InstallKind::OnlyForMe) << "the default of a standard user";
  EXPECT_FALSE(f.view.shield);
  f.form.BtnStartClick();

  EXPECT_EQ(f.system.files.File(kUserEngine), f.engine);
  EXPECT_EQ(f.system.files.File(kUserFolder + "\\Ocean Waves.mpf"), f.package);
  EXPECT_EQ(f.system.files.File(kUserFolder + "\\notes.txt"), BytesOf("mine"));
  EXPECT_FALSE(f.system.files.Exists("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr"));
  // Exactly one folder is asked for, the per-user one, even though it already exists.
  EXPECT_EQ(f.system.folders, std::vector<std::string>{kUserFolder});
  EXPECT_TRUE(f.system.registry.empty()) << "nothing under HKEY_LOCAL_MACHINE";
  const std::map<std::string, std::string> values{
      {"DisplayName", "Ocean Waves Screensaver"},
      {"UninstallString", "\"" + kUserEngine + "\" /U"},
      {"QuietUninstallString", "\"" + kUserEngine + "\" /U /S"},
  };
  // The per-user entry holds three values. Both uninstall strings quote the engine path, then add
  // /U, or /U /S for the quiet one.
  EXPECT_EQ(f.system.userRegistry[kEntry], values);
  ASSERT_EQ(f.system.shortcuts.size(), 1u);
  EXPECT_EQ(f.system.shortcuts[0].folderName, "Ocean Waves");
  EXPECT_EQ(f.system.shortcuts[0].enginePath, kUserEngine);
  EXPECT_EQ(f.system.shortcuts[0].shortcuts.size(), 3u);
  // The system starts the screensaver by its whole short path.
  const std::string startPath = f.system.shortPaths[kUserEngine];
  // The desktop value, the second profile write and the desk.cpl start all carry the same short
  // path.
  EXPECT_EQ(f.system.desktop["SCRNSAVE.EXE"], startPath);
  ASSERT_EQ(f.system.profileWrites.size(), 2u);
  EXPECT_EQ(f.system.profileWrites[1].value, startPath);
  ASSERT_EQ(f.system.programStarts.size(), 1u);
  EXPECT_EQ(f.system.programStarts[0].parameters, "desk.cpl,InstallScreenSaver " + startPath);
  // No elevated instance is started, because the per-user install needs no rights.
  EXPECT_TRUE(f.system.elevatedStarts.empty());
  EXPECT_EQ(f.system.dialogs.at(0).text, "Ocean Waves screensaver installation completed!!!");
  EXPECT_TRUE(f.view.closed);
}

// The rows give the default kind and the shield for each kind of rights. Held defaults to
// ForEveryone with no shield. ByPrompt defaults to ForEveryone and shows the shield on it. None
// defaults to OnlyForMe. OnlyForMe never shows the shield.
TEST(InstallKinds, TheDefaultAndTheShieldFollowTheRights) {
  const struct {
    AdministratorRights rights;
    InstallKind defaultKind;
    bool shieldForEveryone;
  } cases[] = {
      {AdministratorRights::Held, InstallKind::ForEveryone, false},
      {AdministratorRights::ByPrompt, InstallKind::ForEveryone, true},
      {AdministratorRights::None, InstallKind::OnlyForMe, true},
  };
  for (const auto& c : cases) {
    // The enum is cast to int so the trace can print it.
    SCOPED_TRACE(static_cast<int>(c.rights));
    InstallerFixture f;
    f.system.rights = c.rights;
    f.Create();
    EXPECT_EQ(f.form.FInstallKind, c.defaultKind);
    f.form.InstallKindClick(InstallKind::ForEveryone);
    EXPECT_EQ(f.view.shownKind, InstallKind::ForEveryone);
    EXPECT_EQ(f.view.shield, c.shieldForEveryone);
    f.form.InstallKindClick(InstallKind::OnlyForMe);
    EXPECT_EQ(f.view.shownKind, InstallKind::OnlyForMe);
    EXPECT_FALSE(f.view.shield);
  }
  // The command line's choice wins over the default.
  InstallerFixture f;
  f.system.rights = AdministratorRights::Held;
  // With Held rights the default would be ForEveryone, so showing OnlyForMe proves the passed kind
  // wins.
  f.form.FormCreate(InstallKind::OnlyForMe);
  EXPECT_EQ(f.view.shownKind, InstallKind::OnlyForMe);
}

TEST(InstallKinds, ForEveryoneWithoutRightsHandsTheSystemPartToASecondInstance) {
  InstallerFixture f;
  f.system.rights = AdministratorRights::ByPrompt;
  InstanceRunsOnTheSameMachine(f);
  f.Create();
  f.form.BtnStartClick();

  ASSERT_EQ(f.system.elevatedStarts.size(), 1u);
  // The instance gets /ELEVATED-PART and a quoted result file in the user's temp folder. That file
  // is gone when the install finishes.
  EXPECT_EQ(f.system.elevatedStarts[0], "/ELEVATED-PART \"C:\\Users\\Ann Lee\\Temp\\corvessa-1.txt\"");
  EXPECT_EQ(f.system.files.File("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr"), f.engine);
  EXPECT_EQ(f.system.files.File("C:\\WINDOWS\\SYSTEM\\Ocean Waves.mpf"), f.package);
  EXPECT_EQ(f.system.registry[kEntry]["QuietUninstallString"], "\"C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr\" /U /S");
  // The window's install moves the files out of C:\Setup, while the instance itself only copies
  // (see its own test below).
  EXPECT_FALSE(f.system.files.Exists("C:\\Setup\\pavonix.exe")) << "moved, as the window's install moves";
  EXPECT_FALSE(f.system.files.Exists("C:\\Users\\Ann Lee\\Temp\\corvessa-1.txt"));

  // The instance did the system's part and nothing of the user's; this process
  // then made it the user's screensaver, and wrote no entry of its own.
  const auto& j = f.system.journal;
  // at gives the index of the first equal line, or j.size() when there is none. The ASSERT_LT
  // below makes sure the instance actually ended with 0.
  const auto at = [&](const std::string& line) { return std::find(j.begin(), j.end(), line) - j.begin(); };
  const auto ended = at("instance ends 0");
  ASSERT_LT(ended, static_cast<long>(j.size()));
  // Every registry write ("key ", "value ") must come before the instance ends. Every user-side
  // write (profile, desktop, "active") must come after it. This shows each process did only its
  // own part.
  for (long i = 0; i < static_cast<long>(j.size()); ++i) {
    const bool system = j[i].starts_with("key ") || j[i].starts_with("value ");
    const bool user = j[i].starts_with("profile ") || j[i].starts_with("desktop ") || j[i] == "active";
    if (system) EXPECT_LT(i, ended) << j[i];
    if (user) EXPECT_GT(i, ended) << j[i];
  }
  // The current screensaver is the system folder joined with the short name "OceanW~1.scr".
  EXPECT_EQ(f.system.desktop["SCRNSAVE.EXE"], "C:\\WINDOWS\\SYSTEM\\OceanW~1.scr");
  // progress 0 appears in the journal only after the instance has ended.
  EXPECT_LT(at("instance ends 0"), at("progress 0")) << "the prompt comes before the sequence shows";
  EXPECT_EQ(f.system.dialogs.at(0).text, "Ocean Waves screensaver installation completed!!!");
  EXPECT_TRUE(f.view.closed);
}

TEST(InstallKinds, ADeclinedPromptSaysSoAndChangesNothing) {
  InstallerFixture f;
  f.system.rights = AdministratorRights::ByPrompt;
  f.system.prompt = ElevatedRun::Outcome::Declined;
  f.Create();
  const std::vector<std::string> logBefore = f.view.log;
  // Clearing the journal after Create leaves only what the click did: one runas attempt and the
  // error dialog.
  f.system.journal.clear();
  f.form.BtnStartClick();

  ASSERT_EQ(f.system.dialogs.size(), 1u);
  EXPECT_EQ(f.system.dialogs[0].text, kNeedsRightsText);
  EXPECT_EQ(f.system.dialogs[0].kind, MessageKind::Error);
  EXPECT_EQ(f.system.journal, (std::vector<std::string>{"runas " + f.system.elevatedStarts.at(0),
                                                         std::string("dialog ") + kNeedsRightsText}));
  EXPECT_EQ(f.view.log, logBefore);
  EXPECT_EQ(f.view.memoInstallLeft, TMainForm::kMemoLeft) << "the install text stays in view";
  EXPECT_EQ(f.view.progress, 0);
  EXPECT_FALSE(f.view.closed);
  EXPECT_EQ(f.system.files.File("C:\\Setup\\pavonix.exe"), f.engine);
  EXPECT_TRUE(f.system.files.Exists("C:\\Setup\\setup.inf"));

  // The user then chooses the install without rights, which works.
  f.form.InstallKindClick(InstallKind::OnlyForMe);
  f.form.BtnStartClick();
  EXPECT_EQ(f.system.files.File(kUserEngine), f.engine);
  EXPECT_EQ(f.system.elevatedStarts.size(), 1u);
  EXPECT_TRUE(f.view.closed);
}

TEST(InstallKinds, TheSecondInstancesFailuresReachTheWindow) {
  {
    SCOPED_TRACE("a copy that failed: its message, the window stays");
    InstallerFixture f;
    f.system.rights = AdministratorRights::ByPrompt;
    f.system.files.SetFile("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr", BytesOf("running"));
    // The system engine is held with no sharing, so the instance's copy fails. Its message and
    // kExitCopyFailed come back in EElevatedPartFailed. No registry or profile write happens, and
    // the engine stays in C:\Setup.
    const auto held = f.system.files.OpenReadWrite("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr", FileShare::None);
    InstanceRunsOnTheSameMachine(f);
    f.Create();
    try {
      f.form.BtnStartClick();
      ADD_FAILURE() << "no error";
    } catch (const EElevatedPartFailed& e) {
      EXPECT_STREQ(e.what(), "Cannot create file C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr");
      EXPECT_EQ(e.ExitCode(), kExitCopyFailed);
    }
    EXPECT_FALSE(f.view.closed);
    EXPECT_TRUE(f.system.registry.empty());
    EXPECT_TRUE(f.system.profileWrites.empty());
    EXPECT_EQ(f.system.files.File("C:\\Setup\\pavonix.exe"), f.engine);
  }
  {
    SCOPED_TRACE("the instance finds a file missing: the failed install, as without it");
    InstallerFixture f;
    f.system.rights = AdministratorRights::ByPrompt;
    // This hook does no elevated work. It removes the package and returns kExitMissingFiles, and
    // the window then shows the ordinary failed-install message and closes.
    f.system.elevatedInstance = [&f](const std::string&) {
      f.system.files.Remove("C:\\Setup\\pavonix.mpf");  // gone meanwhile
      return static_cast<int>(kExitMissingFiles);
    };
    f.Create();
    f.form.BtnStartClick();
    EXPECT_EQ(f.system.dialogs.at(0).text, "Ocean Waves screensaver installation failed!!!");
    EXPECT_TRUE(f.view.closed);
  }
  {
    SCOPED_TRACE("the prompt cannot be shown");
    InstallerFixture f;
    f.system.rights = AdministratorRights::None;
    // Failed means the prompt could not be shown. The exception leaves the click and the window
    // stays open.
    f.system.prompt = ElevatedRun::Outcome::Failed;
    f.Create();
    f.form.InstallKindClick(InstallKind::ForEveryone);
    EXPECT_THROW(f.form.BtnStartClick(), EElevatedPartFailed);
    EXPECT_FALSE(f.view.closed);
  }
}

TEST(ElevatedPart, CopiesAndWritesTheEntryAndNothingElse) {
  InstallerFixture f;
  f.system.programPath = "C:\\Setup\\corvessa.exe";
  // Called directly, the elevated part copies into the system folder and writes the machine entry.
  // It shows nothing, writes no desktop or profile value and deletes nothing in C:\Setup.
  EXPECT_EQ(RunElevatedPart(f.system, "C:\\Temp\\corvessa-7.txt"), kExitOk);
  EXPECT_EQ(f.system.files.File("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr"), f.engine);
  EXPECT_EQ(f.system.files.File("C:\\Setup\\pavonix.exe"), f.engine) << "the first instance moves them on";
  EXPECT_EQ(f.system.registry[kEntry]["UninstallString"], "\"C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr\" /U");
  EXPECT_TRUE(f.system.profileWrites.empty());
  EXPECT_TRUE(f.system.desktop.empty());
  EXPECT_TRUE(f.system.dialogs.empty());
  EXPECT_TRUE(f.system.pauses.empty());
  EXPECT_TRUE(f.system.batches.empty());
  EXPECT_TRUE(f.system.files.Exists("C:\\Setup\\setup.inf"));
  EXPECT_FALSE(f.system.files.Exists("C:\\Temp\\corvessa-7.txt"));
}

// Each row runs without setup.inf, so the exit code is always kExitNoSetupInf. The message goes
// into the result file only when that file is new and its name has the "corvessa-<something>.txt"
// form. "corvessa-.txt", another folder's name and an existing file are all left as they were.
TEST(ElevatedPart, WritesItsMessageOnlyIntoANewResultFileOfItsOwnName) {
  const struct {
    const char* label;
    std::string resultFile;
    bool exists;
    bool written;
  } cases[] = {
      {"a new file of its name", "C:\\Temp\\corvessa-7.txt", false, true},
      {"a file that is there", "C:\\Temp\\corvessa-7.txt", true, false},
      {"another name", "C:\\WINDOWS\\SYSTEM\\kernel32.txt", false, false},
      {"the bare prefix", "C:\\Temp\\corvessa-.txt", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    InstallerFixture f;
    if (c.exists) f.system.files.SetFile(c.resultFile, BytesOf("before"));
    f.system.files.Remove("C:\\Setup\\setup.inf");
    EXPECT_EQ(RunElevatedPart(f.system, c.resultFile), kExitNoSetupInf);
    // FileText is nullopt when the file is absent, which the else branch expects for new names
    // that were refused.
    const auto text = f.system.FileText(c.resultFile);
    if (c.written) {
      EXPECT_EQ(text, "Cannot find install information file");
    } else {
      EXPECT_EQ(text, c.exists ? std::optional<std::string>("before") : std::nullopt);
    }
  }
}

// Switches take / or - in any case. With both kind switches the last one wins but the line is
// marked bad, while a repeated switch is fine. An unknown switch or extra word marks the line bad
// but keeps what was recognised. "/SILENT" is not /S.
TEST(InstallerOptions, TheCommandLine) {
  const struct {
    const char* line;
    bool silent;
    std::optional<InstallKind> kind;
    bool bad;
  } cases[] = {
      {"corvessa.exe", false, std::nullopt, false},
      {"corvessa.exe /S", true, std::nullopt, false},
      {"corvessa.exe /s /allusers", true, InstallKind::ForEveryone, false},
      {"corvessa.exe -S -CurrentUser", true, InstallKind::OnlyForMe, false},
      {"corvessa.exe /CURRENTUSER", false, InstallKind::OnlyForMe, false},
      {"corvessa.exe /S /ALLUSERS /CURRENTUSER", true, InstallKind::OnlyForMe, true},
      {"corvessa.exe /S /ALLUSERS /ALLUSERS", true, InstallKind::ForEveryone, false},
      {"corvessa.exe /S /quiet", true, std::nullopt, true},
      {"corvessa.exe /S extra", true, std::nullopt, true},
      {"corvessa.exe /SILENT", false, std::nullopt, true},
  };
  for (const auto& c : cases) {
    const InstallerOptions o = ParseInstallerArguments(SplitCommandLine(c.line));
    EXPECT_EQ(o.silent, c.silent) << c.line;
    EXPECT_EQ(o.kind, c.kind) << c.line;
    EXPECT_EQ(o.badCommandLine, c.bad) << c.line;
    EXPECT_FALSE(o.elevatedPart) << c.line;
  }
  // The quoted result file reaches the options whole, spaces included. /ELEVATED-PART with no file
  // after it is a bad command line.
  const InstallerOptions part =
      ParseInstallerArguments(SplitCommandLine("corvessa.exe /ELEVATED-PART \"C:\\My Temp\\corvessa-1.txt\""));
  EXPECT_TRUE(part.elevatedPart);
  EXPECT_EQ(part.resultFile, "C:\\My Temp\\corvessa-1.txt");
  EXPECT_TRUE(ParseInstallerArguments(SplitCommandLine("corvessa.exe /ELEVATED-PART")).badCommandLine);
}

// ---- The unattended install ----

struct SilentCase {
  const char* label;
  // arrange changes the fixture before the run; code is the exit code RunSilentInstall must
  // return.
  std::function<void(InstallerFixture&)> arrange;
  std::string commandLine;
  int code;
};

// With Held rights no second instance is needed. Plain "/S" gives no kind and installs for
// everyone here. Unlike the window's install, the silent one leaves C:\Setup untouched.
TEST(SilentInstall, InstallsEitherKindWithoutAWindowAndLeavesTheFolderAsItWas) {
  for (const char* line : {"corvessa.exe /S /ALLUSERS", "corvessa.exe /S /CURRENTUSER", "corvessa.exe /S"}) {
    SCOPED_TRACE(line);
    InstallerFixture f;
    f.system.rights = AdministratorRights::Held;
    const InstallerOptions options = ParseInstallerArguments(SplitCommandLine(line));
    EXPECT_EQ(RunSilentInstall(f.system, options), kExitOk);
    // A kind of nullopt counts as not per user, so plain "/S" expects the system engine and the
    // machine entry.
    const bool perUser = options.kind == InstallKind::OnlyForMe;
    const std::string engine = perUser ? kUserEngine : "C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr";
    EXPECT_EQ(f.system.files.File(engine), f.engine);
    EXPECT_EQ((perUser ? f.system.userRegistry : f.system.registry)[kEntry]["QuietUninstallString"],
              "\"" + engine + "\" /U /S");
    // Shortcuts are made only for the per-user kind.
    EXPECT_EQ(f.system.shortcuts.size(), perUser ? 1u : 0u);
    EXPECT_FALSE(f.system.desktop["SCRNSAVE.EXE"].empty()) << "made current";
    // Nothing shown, nothing waited for, nothing started, nothing deleted.
    EXPECT_TRUE(f.system.dialogs.empty());
    EXPECT_TRUE(f.system.pauses.empty());
    EXPECT_TRUE(f.system.programStarts.empty());
    EXPECT_TRUE(f.system.batches.empty());
    for (const char* name : {"pavonix.exe", "pavonix.mpf", "setup.inf", "corvessa.exe"}) {
      EXPECT_TRUE(f.system.files.Exists(std::string("C:\\Setup\\") + name)) << name;
    }
  }
}

TEST(SilentInstall, EachFailureHasItsCodeAndChangesNothing) {
  const SilentCase cases[] = {
      {"no setup.inf", [](InstallerFixture& f) { f.system.files.Remove("C:\\Setup\\setup.inf"); },
       "corvessa.exe /S", kExitNoSetupInf},
      {"setup.inf that names no screensaver", [](InstallerFixture& f) { f.SetupInf("abc"); }, "corvessa.exe /S",
       kExitBadName},
      {"an empty setup.inf",
       [](InstallerFixture& f) { f.system.files.SetFile("C:\\Setup\\setup.inf", {}); }, "corvessa.exe /S",
       kExitBadName},
      {"a name with a dot", [](InstallerFixture& f) { f.SetupInf("Version 1.5.scr"); }, "corvessa.exe /S",
       kExitBadName},
      {"no package", [](InstallerFixture& f) { f.system.files.Remove("C:\\Setup\\pavonix.mpf"); },
       "corvessa.exe /S /CURRENTUSER", kExitMissingFiles},
      {"no engine", [](InstallerFixture& f) { f.system.files.Remove("C:\\Setup\\pavonix.exe"); },
       "corvessa.exe /S", kExitMissingFiles},
      {"for everyone, the prompt declined",
       [](InstallerFixture& f) {
         f.system.rights = AdministratorRights::ByPrompt;
         f.system.prompt = ElevatedRun::Outcome::Declined;
       },
       "corvessa.exe /S", kExitNoRights},
      {"for everyone, a standard user who cannot have the rights",
       [](InstallerFixture& f) {
         f.system.rights = AdministratorRights::None;
         f.system.prompt = ElevatedRun::Outcome::Failed;
       },
       "corvessa.exe /S /ALLUSERS", kExitNoRights},
      {"a bad switch", [](InstallerFixture&) {}, "corvessa.exe /S /ALLUSERS /CURRENTUSER", kExitBadCommandLine},
      {"the per-user folder cannot be made",
       [](InstallerFixture& f) { f.system.folderCreationFails = true; },
       "corvessa.exe /S /CURRENTUSER", kExitCopyFailed},
  };
  for (const SilentCase& c : cases) {
    SCOPED_TRACE(c.label);
    InstallerFixture f;
    c.arrange(f);
    // Comparing the open handles before and after shows that no failure path leaves a file handle
    // open.
    const auto before = f.system.files.OpenHandles();
    // Taken before the run, so a failure is seen to leave the system engine exactly as it was,
    // whether absent or present.
    std::optional<std::vector<uint8_t>> systemEngineBefore = f.system.files.File("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr");
    EXPECT_EQ(RunSilentInstall(f.system, ParseInstallerArguments(SplitCommandLine(c.commandLine))), c.code);
    EXPECT_EQ(f.system.files.OpenHandles(), before);
    EXPECT_TRUE(f.system.registry.empty());
    EXPECT_TRUE(f.system.userRegistry.empty());
    EXPECT_TRUE(f.system.desktop.empty());
    EXPECT_TRUE(f.system.profileWrites.empty());
    EXPECT_TRUE(f.system.shortcuts.empty());
    EXPECT_TRUE(f.system.dialogs.empty());
    EXPECT_TRUE(f.system.batches.empty());
    EXPECT_FALSE(f.system.files.Exists(kUserEngine));
    EXPECT_EQ(f.system.files.File("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr"), systemEngineBefore);
    // No failure deletes anything, judged by the journal's "delete " lines.
    EXPECT_FALSE(Contains(f.system.journal, "delete ")) << "nothing deleted";
  }
}

// These failures happen after the checks, during copying or writing the entry. None of them makes
// the screensaver current.
TEST(SilentInstall, CopyAndEntryFailuresHaveTheirCodes) {
  {
    SCOPED_TRACE("the engine in use");
    InstallerFixture f;
    f.system.files.SetFile("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr", BytesOf("running"));
    // The held engine cannot be overwritten, so the copy fails before any entry is written.
    const auto held = f.system.files.OpenReadWrite("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr", FileShare::None);
    EXPECT_EQ(RunSilentInstall(f.system, ParseInstallerArguments(SplitCommandLine("corvessa.exe /S"))),
              kExitCopyFailed);
    EXPECT_TRUE(f.system.registry.empty());
    EXPECT_TRUE(f.system.desktop.empty());
  }
  {
    SCOPED_TRACE("the second instance's copy failed");
    InstallerFixture f;
    f.system.rights = AdministratorRights::ByPrompt;
    // The silent install passes the instance's exit code on as its own.
    f.system.elevatedInstance = [](const std::string&) { return static_cast<int>(kExitCopyFailed); };
    EXPECT_EQ(RunSilentInstall(f.system, ParseInstallerArguments(SplitCommandLine("corvessa.exe /S"))),
              kExitCopyFailed);
    EXPECT_TRUE(f.system.desktop.empty());
  }
  for (const bool keyFails : {true, false}) {
    SCOPED_TRACE(keyFails ? "the key cannot be made" : "a value cannot be written");
    InstallerFixture f;
    // A key that cannot be created and a single value that cannot be written both end in
    // kExitEntryFailed.
    if (keyFails) f.system.keyCreationFails = true; else f.system.valueThatFails = "QuietUninstallString";
    EXPECT_EQ(RunSilentInstall(f.system, ParseInstallerArguments(SplitCommandLine("corvessa.exe /S /CURRENTUSER"))),
              kExitEntryFailed);
    EXPECT_TRUE(f.system.desktop.empty()) << "not made current";
  }
  {
    SCOPED_TRACE("the shortcuts cannot be made");
    InstallerFixture f;
    // Failing to make the shortcuts is reported with the same code as a failed entry.
    f.system.shortcutsFail = true;
    EXPECT_EQ(RunSilentInstall(f.system, ParseInstallerArguments(SplitCommandLine("corvessa.exe /S /CURRENTUSER"))),
              kExitEntryFailed);
  }
}

// With ByPrompt rights the silent install also hands the machine part to the second instance. It
// then makes the screensaver current in this process.
TEST(SilentInstall, ForEveryoneWithoutRightsUsesTheSecondInstanceAndMakesItCurrentHere) {
  InstallerFixture f;
  f.system.rights = AdministratorRights::ByPrompt;
  InstanceRunsOnTheSameMachine(f);
  EXPECT_EQ(RunSilentInstall(f.system, ParseInstallerArguments(SplitCommandLine("corvessa.exe /S"))), kExitOk);
  EXPECT_EQ(f.system.elevatedStarts.size(), 1u);
  EXPECT_EQ(f.system.files.File("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr"), f.engine);
  // The instance copies, so unlike the window's install the engine is still in C:\Setup
  // afterwards.
  EXPECT_TRUE(f.system.files.Exists("C:\\Setup\\pavonix.exe")) << "the folder stays as it was";
  EXPECT_EQ(f.system.desktop["SCRNSAVE.EXE"], "C:\\WINDOWS\\SYSTEM\\OceanW~1.scr");
}

}  // namespace
}  // namespace pavonix
