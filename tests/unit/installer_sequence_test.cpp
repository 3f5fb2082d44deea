// The install sequence against stand-ins: what lands in the system folder, the
// registry and the profile files, the progress the user sees, and what each
// failure leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>

#include "tests/unit/installer_support.h"

namespace pavonix {
namespace {

using test::InstallerFixture;

// The uninstall key for the fixture's default name; the key is the name as cut from setup.inf's
// first line, before any trimming, so a name with blanks at its ends gets a different key.
const std::string kEntry = std::string(kUninstallKey) + "Ocean Waves";
// Each message the view logs is followed by an empty line; the five indented lines come one per
// step between the start and the completion lines.
const std::vector<std::string> kSuccessLog{
    "Installing Ocean Waves screensaver start!!!",
    "",
    "     Unpacking screensaver...",
    "",
    "     Unpacking resources...",
    "",
    "     Installing screensaver on PC...",
    "",
    "     Finishing install screensaver...",
    "",
    "Screensaver installation completed!!!",
    "",
};
// The log as it stands when the install stops in its first step: the start line and the first
// step's message, with none of the later steps' lines.
const std::vector<std::string> kFailedCopyLog{"Installing Ocean Waves screensaver start!!!", "",
                                              "     Unpacking screensaver...", ""};

// The entries of the journal that start with one of prefixes, in order.
std::vector<std::string> Only(const std::vector<std::string>& journal, std::initializer_list<const char*> prefixes) {
  // Walks the journal once and keeps the order; each line is kept at most once even when it
  // matches several prefixes, because of the break below.
  std::vector<std::string> out;
  for (const std::string& line : journal) {
    for (const char* p : prefixes) {
      // A plain prefix test, so "key" also keeps any entry that merely begins with those letters.
      if (line.starts_with(p)) {
        out.push_back(line);
        break;
      }
    }
  }
  return out;
}

// The bar's position at the end of each one-second step.
std::vector<int> PositionsAfterEachStep(const std::vector<std::string>& journal) {
  // Every fifth "pause" entry ends a one-second step, and the position recorded is the last
  // "progress" value seen up to then; a final step with fewer than five pauses is never recorded.
  std::vector<int> positions;
  int position = 0, pausesInStep = 0;
  for (const std::string& line : journal) {
    // substr(9) skips "progress " (nine characters), so "progress 65" gives 65.
    if (line.starts_with("progress ")) position = std::stoi(line.substr(9));
    // pausesInStep resets after each fifth pause; 30 pauses therefore give six positions.
    if (line.starts_with("pause ") && ++pausesInStep == 5) {
      positions.push_back(position);
      pausesInStep = 0;
    }
  }
  return positions;
}

TEST(InstallSequence, ASuccessfulInstall) {
  InstallerFixture f;
  f.Create();
  // Captured inside onDialog because the view still changes after the dialog returns; this shows
  // the bar and log exactly as the user sees them behind the message.
  int progressAtDialog = -1;
  std::vector<std::string> logAtDialog;
  f.system.onDialog = [&](const test::ShownDialog&) {
    progressAtDialog = f.view.progress;
    logAtDialog = f.view.log;
  };
  f.form.BtnStartClick();

  // The two memos swap places: the setup memo moves into view and the install text goes out of
  // sight.
  EXPECT_EQ(f.view.memoSetupLeft, TMainForm::kMemoLeft);
  EXPECT_EQ(f.view.memoInstallLeft, TMainForm::kOutOfSight);
  EXPECT_EQ(logAtDialog, kSuccessLog);
  EXPECT_EQ(progressAtDialog, 100);
  // Six steps: 10 after the copy, 30, 50 when the uninstall entry is written, 65 for the profiles,
  // 80, then 100.
  EXPECT_EQ(PositionsAfterEachStep(f.system.journal), (std::vector<int>{10, 30, 50, 65, 80, 100}));
  // 30 pauses of 200 ms: six steps, each one second split into five pauses.
  EXPECT_EQ(f.system.pauses, std::vector<int32_t>(30, 200)) << "one second per step, in fifths";

  // The engine and the package moved, byte for byte.
  EXPECT_EQ(f.system.files.File("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr"), f.engine);
  EXPECT_EQ(f.system.files.File("C:\\WINDOWS\\SYSTEM\\Ocean Waves.mpf"), f.package);
  // The sources in the setup folder are gone after the copies, so the installer moves rather than
  // copies them.
  EXPECT_FALSE(f.system.files.Exists("C:\\Setup\\pavonix.exe"));
  EXPECT_FALSE(f.system.files.Exists("C:\\Setup\\pavonix.mpf"));

  const std::map<std::string, std::string> values{
      {"DisplayName", "Ocean Waves Screensaver"},
      {"UninstallString", "\"C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr\" /U"},
      {"QuietUninstallString", "\"C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr\" /U /S"},
  };
  EXPECT_EQ(f.system.registry[kEntry], values);
  // Exactly one key, so nothing else in the registry is touched.
  EXPECT_EQ(f.system.registry.size(), 1u);
  ASSERT_EQ(f.system.profileWrites.size(), 2u);
  EXPECT_EQ(f.system.profileWrites[0].file, "WIN.INI");
  EXPECT_EQ(f.system.profileWrites[0].section, "boot");
  EXPECT_EQ(f.system.profileWrites[0].key, "SCRNSAVE.EXE");
  // WIN.INI gets the bare long file name, while SYSTEM.INI below gets the full path with the 8.3
  // short name.
  EXPECT_EQ(f.system.profileWrites[0].value, "Ocean Waves.scr");
  EXPECT_EQ(f.system.profileWrites[1].file, "SYSTEM.INI");
  EXPECT_EQ(f.system.profileWrites[1].section, "boot");
  EXPECT_EQ(f.system.profileWrites[1].key, "SCRNSAVE.EXE");
  // OceanW~1 is the short name: the first six non-blank characters and "~1", matching what the
  // file system gives when it gives nothing else.
  EXPECT_EQ(f.system.profileWrites[1].value, "C:\\WINDOWS\\SYSTEM\\OceanW~1.scr");
  EXPECT_EQ(f.system.desktop, (std::map<std::string, std::string>{{"SCRNSAVE.EXE", "C:\\WINDOWS\\SYSTEM\\OceanW~1.scr"}}));
  EXPECT_EQ(f.system.screensaverActive, true);
  EXPECT_TRUE(f.system.userRegistry.empty());
  EXPECT_TRUE(f.system.shortcuts.empty()) << "an install for everyone is in the system's own list";
  EXPECT_TRUE(f.system.elevatedStarts.empty()) << "the process has the rights";

  ASSERT_EQ(f.system.dialogs.size(), 1u);
  EXPECT_EQ(f.system.dialogs[0].text, "Ocean Waves screensaver installation completed!!!");
  EXPECT_EQ(f.system.dialogs[0].kind, MessageKind::Information);
  EXPECT_EQ(f.system.dialogs[0].buttons, MessageButtons::Ok);
  ASSERT_EQ(f.system.programStarts.size(), 1u);
  EXPECT_EQ(f.system.programStarts[0].owner, ShellOwner::Application);
  EXPECT_EQ(f.system.programStarts[0].file, "rundll32.exe");
  // rundll32 is handed only the short file name, with no folder.
  EXPECT_EQ(f.system.programStarts[0].parameters, "desk.cpl,InstallScreenSaver OceanW~1.scr");
  EXPECT_EQ(f.system.programStarts[0].show, ShowCommand::Show);

  // setup.inf is removed and a batch aimed at corvessa.exe runs before the form closes;
  // Install.txt is left in place.
  EXPECT_FALSE(f.system.files.Exists("C:\\Setup\\setup.inf"));
  ASSERT_EQ(f.system.batches.size(), 1u);
  EXPECT_EQ(f.system.batches[0].target, "C:\\Setup\\corvessa.exe");
  EXPECT_TRUE(f.view.closed);
  EXPECT_TRUE(f.system.files.Exists("C:\\Setup\\Install.txt"));

  // The order of the visible milestones.
  const std::vector<std::string> milestones{
      "key " + kEntry,
      "value DisplayName=Ocean Waves Screensaver",
      "value UninstallString=\"C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr\" /U",
      "value QuietUninstallString=\"C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr\" /U /S",
      "profile WIN.INI SCRNSAVE.EXE=Ocean Waves.scr",
      "profile SYSTEM.INI SCRNSAVE.EXE=C:\\WINDOWS\\SYSTEM\\OceanW~1.scr",
      "active",
      "dialog Ocean Waves screensaver installation completed!!!",
      "start rundll32.exe desk.cpl,InstallScreenSaver OceanW~1.scr",
      "batch C:\\Setup\\corvessa.exe",
      "close",
  };
  // Filtering to these prefixes drops progress and pause entries, so the comparison checks only
  // the order of the milestones.
  EXPECT_EQ(Only(f.system.journal, {"key", "value", "profile", "active", "dialog", "start", "batch", "close"}),
            milestones);
}

TEST(InstallSequence, TheEntryIsWrittenAtHalfWayAndTheProfilesAtSixtyFive) {
  InstallerFixture f;
  f.Create();
  f.form.BtnStartClick();
  int position = 0, keys = 0, profiles = 0;
  // position follows the latest progress entry, so it holds the bar's value at the moment each key
  // or profile line is journalled.
  for (const std::string& line : f.system.journal) {
    if (line.starts_with("progress ")) position = std::stoi(line.substr(9));
    if (line.starts_with("key ")) {
      ++keys;
      EXPECT_EQ(position, 50) << line;
    }
    if (line.starts_with("profile ")) {
      ++profiles;
      EXPECT_EQ(position, 65) << line;
    }
  }
  EXPECT_EQ(keys, 1) << "one uninstall entry";
  EXPECT_EQ(profiles, 2) << "WIN.INI and SYSTEM.INI";
}

TEST(InstallSequence, BlanksAtTheEndsOfTheName) {
  InstallerFixture f;
  // The line cut by its last four characters gives "  Coral Bay "; files and messages use the
  // fully trimmed "Coral Bay", the key keeps the untrimmed form.
  f.SetupInf("  Coral Bay .scr");
  f.Create();
  f.form.BtnStartClick();

  EXPECT_TRUE(f.system.files.Exists("C:\\WINDOWS\\SYSTEM\\Coral Bay.scr"));
  EXPECT_TRUE(f.system.files.Exists("C:\\WINDOWS\\SYSTEM\\Coral Bay.mpf"));
  const std::string key = std::string(kUninstallKey) + "  Coral Bay ";
  ASSERT_EQ(f.system.registry.count(key), 1u) << "the key keeps the blanks";
  EXPECT_EQ(f.system.registry[key]["DisplayName"], "Coral Bay Screensaver");
  EXPECT_EQ(f.system.registry[key]["UninstallString"], "\"C:\\WINDOWS\\SYSTEM\\Coral Bay.scr\" /U");
  ASSERT_EQ(f.system.profileWrites.size(), 2u);
  // WIN.INI gets a right-trimmed name, so the leading blanks stay: "  Coral Bay" plus ".scr".
  EXPECT_EQ(f.system.profileWrites[0].value, "  Coral Bay.scr");
  // The short name skips the leading blanks: "CoralB" from the first six non-blank characters,
  // then "~1".
  EXPECT_EQ(f.system.profileWrites[1].value, "C:\\WINDOWS\\SYSTEM\\CoralB~1.scr");
  EXPECT_EQ(f.system.programStarts.at(0).parameters, "desk.cpl,InstallScreenSaver CoralB~1.scr");
  EXPECT_EQ(f.view.log.at(0), "Installing Coral Bay screensaver start!!!");
  EXPECT_EQ(f.system.dialogs.at(0).text, "Coral Bay screensaver installation completed!!!");
}

TEST(InstallSequence, ASecondInstallReplacesFilesAndValues) {
  InstallerFixture f;
  f.system.files.SetFile("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr", test::BytesOf("old engine"));
  // The old package is longer than the new one; the exact match below shows no tail of the old
  // file is left.
  f.system.files.SetFile("C:\\WINDOWS\\SYSTEM\\Ocean Waves.mpf", test::BytesOf("old package, longer than new"));
  // The extra "Other" value is set but not checked; only the two rewritten values are compared.
  f.system.registry[kEntry] = {{"DisplayName", "Old"}, {"UninstallString", "old /U"}, {"Other", "kept"}};
  f.Create();
  f.form.BtnStartClick();
  EXPECT_EQ(f.system.files.File("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr"), f.engine);
  EXPECT_EQ(f.system.files.File("C:\\WINDOWS\\SYSTEM\\Ocean Waves.mpf"), f.package);
  EXPECT_EQ(f.system.registry[kEntry]["DisplayName"], "Ocean Waves Screensaver");
  EXPECT_EQ(f.system.registry[kEntry]["UninstallString"], "\"C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr\" /U");
}

TEST(InstallSequence, AMissingFileFailsTheInstallChangingNothingAndTheInstallerGoes) {
  const struct {
    const char* missing;
  } cases[] = {{"pavonix.exe"}, {"pavonix.mpf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    InstallerFixture f;
    f.system.files.SetFile("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr", test::BytesOf("earlier install"));
    f.system.files.SetFile("C:\\WINDOWS\\SYSTEM\\Ocean Waves.mpf", test::BytesOf("earlier install"));
    // Removing one source leaves the other in place, so the check must catch either one before
    // either copy starts.
    f.system.files.Remove(std::string("C:\\Setup\\") + c.missing);
    f.Create();
    int progressAtDialog = -1;
    std::vector<std::string> logAtDialog;
    f.system.onDialog = [&](const test::ShownDialog&) {
      progressAtDialog = f.view.progress;
      logAtDialog = f.view.log;
    };
    f.form.BtnStartClick();

    ASSERT_EQ(f.system.dialogs.size(), 1u);
    EXPECT_EQ(f.system.dialogs[0].text, "Ocean Waves screensaver installation failed!!!");
    EXPECT_EQ(f.system.dialogs[0].kind, MessageKind::Error);
    // The failure dialog appears while the bar is still at 10 and after only one second of pauses.
    EXPECT_EQ(progressAtDialog, 10);
    EXPECT_EQ(logAtDialog, kFailedCopyLog);
    EXPECT_EQ(f.system.pauses.size(), 5u) << "one second in all";
    // The missing file is found before anything changes: the earlier install
    // stays whole, and no engine goes in without its package.
    EXPECT_EQ(f.system.files.File("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr"), test::BytesOf("earlier install"));
    EXPECT_EQ(f.system.files.File("C:\\WINDOWS\\SYSTEM\\Ocean Waves.mpf"), test::BytesOf("earlier install"));
    // The source that was present is not moved, so a failed install does not consume it.
    const std::string other = c.missing == std::string("pavonix.exe") ? "pavonix.mpf" : "pavonix.exe";
    EXPECT_TRUE(f.system.files.Exists("C:\\Setup\\" + other)) << "the file that was there stays";
    EXPECT_TRUE(f.system.registry.empty());
    EXPECT_TRUE(f.system.profileWrites.empty());
    EXPECT_FALSE(f.system.screensaverActive.has_value());
    EXPECT_TRUE(f.system.programStarts.empty());
    // Even on failure the installer cleans up as it does on success: setup.inf removed, the batch
    // started, the form closed.
    EXPECT_FALSE(f.system.files.Exists("C:\\Setup\\setup.inf"));
    EXPECT_EQ(f.system.batches.size(), 1u);
    EXPECT_TRUE(f.view.closed);
  }
}

TEST(InstallSequence, AFileErrorStopsTheSequenceAndTheWindowStays) {
  const struct {
    const char* label;
    const char* heldFile;
    const char* error;
  } cases[] = {
      {"target in use", "C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr",
       "Cannot create file C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr"},
      {"source in use", "C:\\Setup\\pavonix.exe", "Cannot open file C:\\Setup\\pavonix.exe"},
      {"package target in use", "C:\\WINDOWS\\SYSTEM\\Ocean Waves.mpf",
       "Cannot create file C:\\WINDOWS\\SYSTEM\\Ocean Waves.mpf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    InstallerFixture f;
    // pavonix.exe already exists in the fixture, so only the system-folder targets need creating
    // before they can be held.
    if (!f.system.files.Exists(c.heldFile)) f.system.files.SetFile(c.heldFile, test::BytesOf("running"));
    // Opened with FileShare::None, so the installer's own open of this file fails; held must stay
    // alive across BtnStartClick and is released at the end of each pass.
    const auto held = f.system.files.OpenReadWrite(c.heldFile, FileShare::None);
    ASSERT_NE(held, nullptr);
    f.Create();
    try {
      f.form.BtnStartClick();
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      // The exception carries the failing path, telling whether the create of the target or the
      // open of the source failed.
      EXPECT_STREQ(e.what(), c.error);
    }
    // The error escapes BtnStartClick with no dialog, so the window stays, setup.inf stays, and
    // the user can try again.
    EXPECT_FALSE(f.view.closed);
    EXPECT_EQ(f.view.progress, 10);
    EXPECT_EQ(f.view.log, kFailedCopyLog);
    EXPECT_TRUE(f.system.dialogs.empty());
    EXPECT_TRUE(f.system.batches.empty());
    EXPECT_TRUE(f.system.files.Exists("C:\\Setup\\setup.inf"));
    EXPECT_TRUE(f.system.registry.empty());
  }
}

TEST(InstallSequence, ACopyCutShortLeavesNoHalfEngineAndKeepsTheSource) {
  InstallerFixture f;
  f.Create();
  // Set after Create, so only the copy's writes run out of room, with far too little space for the
  // engine.
  f.system.files.SetFreeSpace(1000);
  try {
    f.form.BtnStartClick();
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Stream write error");
  }
  // A cut-short copy removes its partial target and leaves the source whole.
  EXPECT_FALSE(f.system.files.Exists("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr"));
  EXPECT_EQ(f.system.files.File("C:\\Setup\\pavonix.exe"), f.engine);
  EXPECT_FALSE(f.view.closed);
}

TEST(InstallSequence, AfterAFileErrorInstallRunsAgainFromTheStart) {
  InstallerFixture f;
  f.Create();
  {
    f.system.files.SetFile("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr", test::BytesOf("running"));
    // The handle lives only in this block; once the block ends, the target can be written again
    // for the retry.
    const auto held = f.system.files.OpenReadWrite("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr", FileShare::None);
    EXPECT_THROW(f.form.BtnStartClick(), std::exception);
  }
  // Clearing the journal keeps the first attempt's pauses out of the step positions checked below.
  f.system.journal.clear();
  f.form.BtnStartClick();
  EXPECT_EQ(PositionsAfterEachStep(f.system.journal), (std::vector<int>{10, 30, 50, 65, 80, 100}));
  EXPECT_EQ(f.system.files.File("C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr"), f.engine);
  EXPECT_TRUE(f.view.closed);
  // The log keeps the first attempt above the second.
  std::vector<std::string> expected = kFailedCopyLog;
  // The view's log is not cleared between attempts, so the failed first attempt's lines stay above
  // the second's.
  expected.insert(expected.end(), kSuccessLog.begin(), kSuccessLog.end());
  EXPECT_EQ(f.view.log, expected);
}

TEST(InstallSequence, RegistryFailures) {
  {
    SCOPED_TRACE("the key cannot be opened: no entry, no message, success");
    InstallerFixture f;
    // A key that cannot be created is skipped silently: the profile writes still happen and the
    // success dialog still shows.
    f.system.keyCreationFails = true;
    f.Create();
    f.form.BtnStartClick();
    EXPECT_TRUE(f.system.registry.empty());
    EXPECT_EQ(f.system.profileWrites.size(), 2u);
    ASSERT_EQ(f.system.dialogs.size(), 1u);
    EXPECT_EQ(f.system.dialogs[0].kind, MessageKind::Information);
    EXPECT_TRUE(f.view.closed);
  }
  {
    SCOPED_TRACE("a value cannot be written: the sequence stops there");
    InstallerFixture f;
    // A failing value write throws instead, at 50, before the profiles at 65 are reached.
    f.system.valueThatFails = "UninstallString";
    f.Create();
    try {
      f.form.BtnStartClick();
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Failed to set data for 'UninstallString'");
    }
    EXPECT_EQ(f.view.progress, 50);
    EXPECT_TRUE(f.system.profileWrites.empty());
    EXPECT_TRUE(f.system.dialogs.empty());
    EXPECT_FALSE(f.view.closed);
    EXPECT_TRUE(f.system.files.Exists("C:\\Setup\\setup.inf"));
  }
}

TEST(InstallSequence, NamesThatCannotBeInstalledAreRefusedBeforeAnythingChanges) {
  const struct {
    std::string firstLine;
    std::string message;
  } cases[] = {
      {"abc", "The install information file names no screensaver!!!"},
      {".scr", "The install information file names no screensaver!!!"},
      {"    .scr", "The install information file names no screensaver!!!"},
      {"..\\..\\Startup\\Evil.scr", "\"..\\..\\Startup\\Evil\" cannot be the name of a screensaver file!!!"},
      {"NUL.scr", "\"NUL\" cannot be the name of a screensaver file!!!"},
      {"Version 1.5.scr", "\"Version 1.5\" cannot be the name of a screensaver file: the name holds a dot!!!"},
      {" Mr. Blue .scr", "\" Mr. Blue \" cannot be the name of a screensaver file: the name holds a dot!!!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstLine);
    InstallerFixture f;
    f.SetupInf(c.firstLine);
    f.Create();
    // Cleared after Create so the journal holds only what BtnStartClick did.
    f.system.journal.clear();
    // Comparing open handles shows the check runs before any file is opened.
    const auto filesBefore = f.system.files.OpenHandles();
    f.form.BtnStartClick();

    ASSERT_EQ(f.system.dialogs.size(), 1u);
    EXPECT_EQ(f.system.dialogs[0].text, c.message);
    EXPECT_EQ(f.system.dialogs[0].kind, MessageKind::Error);
    // "abc" is shorter than four characters, so its name is empty; ".scr" and "    .scr" trim to
    // empty too, and all three get the same message.
    EXPECT_EQ(f.system.journal, std::vector<std::string>{"dialog " + c.message}) << "nothing else happened";
    EXPECT_EQ(f.system.files.OpenHandles(), filesBefore);
    EXPECT_EQ(f.system.files.File("C:\\Setup\\pavonix.exe"), f.engine);
    EXPECT_TRUE(f.system.registry.empty());
    // The install text stays in view because the memos are not swapped when the name is refused.
    EXPECT_EQ(f.view.memoInstallLeft, TMainForm::kMemoLeft) << "the install text stays in view";
    EXPECT_FALSE(f.view.closed);

    // Cancel still works.
    f.form.BtnCancelClick();
    EXPECT_TRUE(f.view.closed);
    EXPECT_FALSE(f.system.files.Exists("C:\\Setup\\setup.inf"));
  }
}

TEST(InstallSequence, UnderWow64TheRecordedPathsNameTheFolderWhereTheCopiesLand) {
  // A 32-bit installer on 64-bit Windows copies into system32, which the system
  // redirects; 64-bit programs find the files only in SysWOW64.
  InstallerFixture f;
  // The copies go to the folder the system reports, while the paths written to the registry and
  // SYSTEM.INI use wow64SystemDir.
  f.system.systemDir = "C:\\WINDOWS\\system32";
  f.system.wow64SystemDir = "C:\\WINDOWS\\SysWOW64";
  f.Create();
  f.form.BtnStartClick();

  EXPECT_EQ(f.system.files.File("C:\\WINDOWS\\system32\\Ocean Waves.scr"), f.engine) << "copied where asked";
  EXPECT_EQ(f.system.files.File("C:\\WINDOWS\\system32\\Ocean Waves.mpf"), f.package);
  EXPECT_EQ(f.system.registry[kEntry]["UninstallString"], "\"C:\\WINDOWS\\SysWOW64\\Ocean Waves.scr\" /U");
  ASSERT_EQ(f.system.profileWrites.size(), 2u);
  EXPECT_EQ(f.system.profileWrites[0].value, "Ocean Waves.scr") << "WIN.INI names no folder";
  EXPECT_EQ(f.system.profileWrites[1].value, "C:\\WINDOWS\\SysWOW64\\OceanW~1.scr");
}

TEST(InstallSequence, SystemIniAndRundll32GetTheShortNameTheFileSystemGave) {
  const std::string installed = "C:\\WINDOWS\\SYSTEM\\Ocean Waves.scr";
  const struct {
    const char* label;
    // When unset, the fixture has no short path for the file, and the installer falls back to its
    // own guess from the name.
    std::optional<std::string> shortPath;  // what the file system gives for the installed engine
    std::string shortName;
  } cases[] = {
      {"the system gives none: the guess", std::nullopt, "OceanW~1.scr"},
      {"the guess was taken by another file", "C:\\WINDOWS\\SYSTEM\\OCEANW~2.SCR", "OCEANW~2.SCR"},
      {"a hashed alias", "C:\\WINDOWS\\SYSTEM\\OCEA~K3Q.SCR", "OCEA~K3Q.SCR"},
      {"short names are off", installed, "Ocean Waves.scr"},
      {"a short folder too", "C:\\WINDOWS\\SYSTEM~1\\OCEANW~3.SCR", "OCEANW~3.SCR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    InstallerFixture f;
    if (c.shortPath) f.system.shortPaths[installed] = *c.shortPath;
    f.Create();
    f.form.BtnStartClick();
    ASSERT_EQ(f.system.profileWrites.size(), 2u);
    // Only the file part of the short path is used; the folder stays long, as the SYSTEM~1 case
    // shows.
    EXPECT_EQ(f.system.profileWrites[1].value, "C:\\WINDOWS\\SYSTEM\\" + c.shortName);
    ASSERT_EQ(f.system.programStarts.size(), 1u);
    EXPECT_EQ(f.system.programStarts[0].parameters, "desk.cpl,InstallScreenSaver " + c.shortName);
    // The uninstall string always keeps the long name, whatever short path the system gives.
    EXPECT_EQ(f.system.registry[kEntry]["UninstallString"], "\"" + installed + "\" /U") << "the long name";
  }
}

TEST(InstallSequence, IncludeBackslash) {
  InstallerFixture f;
  const struct {
    std::string path;
    std::string result;
  } cases[] = {{"", "\\"}, {"C:\\", "C:\\"}, {"C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\SYSTEM\\"}};
  for (const auto& c : cases) EXPECT_EQ(f.form.IncludeBackslash(c.path), c.result) << "'" << c.path << "'";
}

TEST(InstallSequence, AnUnknownSystemFolderGivesTheCurrentDrivesRoot) {
  InstallerFixture f;
  // With no system folder, IncludeBackslash gives "\", so the files go to the root of the current
  // drive and the recorded paths start there.
  f.system.systemDir = "";
  f.Create();
  f.form.BtnStartClick();
  EXPECT_EQ(f.system.files.File("\\Ocean Waves.scr"), f.engine);
  EXPECT_EQ(f.system.registry[kEntry]["UninstallString"], "\"\\Ocean Waves.scr\" /U");
}

}  // namespace
}  // namespace pavonix
