// The settings dialog on a package it may not write (the system folder under
// User Account Control), and the write that an instance with administrator
// rights does for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/package/errors.h"
#include "engine/package/package_options.h"
#include "engine/settings/elevated_write.h"
#include "engine/settings/saver_config.h"
#include "engine/system/arguments.h"
#include "tests/unit/settings_support.h"

namespace pavonix {
namespace {

using namespace settings_test;

// The bytes of the three settings: RandomOrder 13-14, Interval 19-20, SoundOff 154.
bool IsSettingByte(size_t i) { return i == 13 || i == 14 || i == 19 || i == 20 || i == 154; }

// Every byte but the settings' is as it was, and the length too.
void ExpectOnlySettingsChanged(const Bytes& before, const Bytes& after, const std::string& label) {
  // The lengths are compared first, so the byte loop never reads past the shorter vector. An
  // ASSERT in this void helper returns only from the helper.
  ASSERT_EQ(after.size(), before.size()) << label;
  for (size_t i = 0; i < after.size(); ++i) {
    if (!IsSettingByte(i)) {
      ASSERT_EQ(after[i], before[i]) << label << ": byte " << i;
    }
  }
}

// The shield appears only in the first case: a limited user under User Account Control, a package
// that was read, and writes refused. An elevated user, a system without User Account Control, a
// writable package or no package at all shows no shield. Opening never enables Apply or starts an
// elevated instance.
TEST(SettingsElevation, OkAndApplyCarryTheShieldWhereTheWriteNeedsAdministratorRights) {
  struct Case {
    const char* label;
    Elevation elevation;
    bool denied;
    bool package;
    bool shield;
  };
  const Case cases[] = {
      {"limited, the package refuses writes", Elevation::Limited, true, true, true},
      {"limited, the package can be written", Elevation::Limited, false, true, false},
      {"elevated already", Elevation::Elevated, true, true, false},
      {"no User Account Control", Elevation::Unsupported, true, true, false},
      {"no package: nothing will be written", Elevation::Limited, true, false, false},
  };
  for (const Case& c : cases) {
    Dialog d(c.package ? std::optional<Bytes>(PackageBytes(12, 1, 0)) : std::nullopt);
    d.rights.elevation = c.elevation;
    if (c.denied) d.DenyWrites();
    d.Create();
    EXPECT_EQ(d.view.shield, c.shield) << c.label;
    // The form's own record of the shield must agree with what the view shows.
    EXPECT_EQ(d.form.Shielded(), c.shield) << c.label;
    EXPECT_FALSE(d.view.apply) << c.label;
    EXPECT_TRUE(d.rights.commandLines.empty()) << c.label;
  }
}

// When writes are refused, Apply opens nothing for writing itself. It hands one command line to an
// elevated instance: the switch, the package path, then interval, randomOrder and soundOff. Here
// those are 300, 0 after Normalize and 1 after SoundOff. Afterwards only the setting bytes differ.
TEST(SettingsElevation, AnAcceptedPromptWritesTheThreeSettingsThroughTheElevatedInstance) {
  Dialog d(PackageBytes(12, 1, 0));
  d.DenyWrites();
  const Bytes before = d.File();
  d.Create();
  d.view.Click(ConfigRadio::Normalize);
  d.view.Click(ConfigRadio::SoundOff);
  d.view.Type("300");
  d.form.ApplyBtnClick();

  EXPECT_FALSE(d.view.apply);
  EXPECT_EQ(d.files.writeOpens, 0) << "the dialog itself tried to write";
  ASSERT_EQ(d.rights.commandLines, std::vector<std::string>{"/pavonix:write-settings C:\\Saver\\Ocean.mpf 300 0 1"});
  const Bytes after = d.File();
  ExpectOnlySettingsChanged(before, after, "Apply");
  EXPECT_EQ(ReadU16(&after[13]), 0);
  EXPECT_EQ(ReadU16(&after[19]), 300);
  EXPECT_EQ(after[154], 1);

  // OK after a further change writes once more the same way, then closes.
  d.view.Type("17");
  // The further change at OK goes through a second handover. The dialog closes after it, and still
  // without its own write open.
  d.form.OKBtnClick();
  EXPECT_EQ(d.rights.commandLines.size(), 2u);
  EXPECT_EQ(ReadU16(&d.File()[19]), 17);
  EXPECT_EQ(d.view.closes, 1);
  EXPECT_EQ(d.files.writeOpens, 0);
}

// The first Apply sends only the three numbers, because the unmarked package's options did not
// change. Order and sound stay 1 and 0. Once Same, Continue on and Gentle are chosen, the handover
// adds 2 1 1, and the file's header reads them back with the interval 300.
TEST(SettingsElevation, TheOptionsGoThroughTheElevatedInstanceToo) {
  Dialog d(PackageBytes(12, 1, 0));
  d.DenyWrites();
  d.Create();
  // Unchanged options of a package without them are not handed over.
  d.view.Type("300");
  d.form.ApplyBtnClick();
  ASSERT_EQ(d.rights.commandLines.back(), "/pavonix:write-settings C:\\Saver\\Ocean.mpf 300 1 0");
  d.view.Click(ConfigRadio::MonitorsSame);
  d.view.Click(ConfigRadio::ContinueOn);
  d.view.Click(ConfigRadio::MotionGentle);
  d.form.ApplyBtnClick();
  ASSERT_EQ(d.rights.commandLines.back(), "/pavonix:write-settings C:\\Saver\\Ocean.mpf 300 1 0 2 1 1");
  PackageHeader written;
  {
    const Bytes file = d.File();
    std::copy(file.begin(), file.begin() + kHeaderSize, written.bytes.begin());
  }
  EXPECT_EQ(ReadPackageOptions(written), (PackageOptions{MonitorsMode::Same, true, MotionMode::Gentle}));
  EXPECT_EQ(written.Interval(), 300);
}

// A declined prompt reports the same EFOpenError as a refused open. Apply stays enabled, the
// dialog stays open and the file is unchanged. Each attempt prompts anew, which gives two command
// lines for Apply and OK.
TEST(SettingsElevation, ADeclinedPromptReportsCannotOpenFileAndLeavesThePackage) {
  Dialog d;
  d.DenyWrites();
  d.rights.prompt = ElevatedRun::Outcome::Declined;
  const Bytes before = d.File();
  d.Create();
  d.view.Click(ConfigRadio::Normalize);
  for (const bool ok : {false, true}) {
    try {
      if (ok) d.form.OKBtnClick(); else d.form.ApplyBtnClick();
      ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
      EXPECT_STREQ(e.what(), "Cannot open file C:\\Saver\\Ocean.mpf");
    }
    EXPECT_TRUE(d.view.apply);
    EXPECT_EQ(d.view.closes, 0);
    EXPECT_EQ(d.File(), before);
  }
  EXPECT_EQ(d.rights.commandLines.size(), 2u);
  EXPECT_EQ(d.files.writeOpens, 0);
}

// kSettingsWritten clears Apply with no error. kSettingsWriteFailed becomes a stream write error.
// Every other exit code, including the crashed case's, and an instance that could not be started
// become the cannot-open error. Whenever an error is raised, Apply stays enabled.
TEST(SettingsElevation, TheElevatedInstancesOutcomeDecidesWhatTheUserSees) {
  struct Case {
    const char* label;
    ElevatedRun::Outcome prompt;
    int exitCode;
    const char* error;  // null: written
  };
  const Case cases[] = {
      {"written", ElevatedRun::Outcome::Finished, kSettingsWritten, nullptr},
      {"not opened there either", ElevatedRun::Outcome::Finished, kSettingsNotOpened,
       "Cannot open file C:\\Saver\\Ocean.mpf"},
      {"short write", ElevatedRun::Outcome::Finished, kSettingsWriteFailed, "Stream write error"},
      {"refused the handover", ElevatedRun::Outcome::Finished, kSettingsRefused,
       "Cannot open file C:\\Saver\\Ocean.mpf"},
      {"crashed", ElevatedRun::Outcome::Finished, -1073741819, "Cannot open file C:\\Saver\\Ocean.mpf"},
      {"could not be started", ElevatedRun::Outcome::Failed, 0, "Cannot open file C:\\Saver\\Ocean.mpf"},
  };
  for (const Case& c : cases) {
    Dialog d;
    d.DenyWrites();
    d.rights.prompt = c.prompt;
    d.rights.exitCode = c.exitCode;
    d.Create();
    d.view.Type("8");
    std::string error;
    try {
      d.form.ApplyBtnClick();
    } catch (const EPavonixError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error ? c.error : "") << c.label;
    EXPECT_EQ(d.view.apply, c.error != nullptr) << c.label;
  }
}

// With no prompt that could help (already elevated, or no User Account Control), or with a package
// that is only busy, the dialog tries its own write once. It throws EFOpenError, shows no shield
// and hands nothing over.
TEST(SettingsElevation, WithoutAPromptToGiveTheRightsTheWriteFailsAsItAlwaysHas) {
  struct Case {
    const char* label;
    Elevation elevation;
    bool denied;  // else held open elsewhere: a sharing conflict
  };
  const Case cases[] = {
      {"elevated and refused", Elevation::Elevated, true},
      {"no User Account Control and refused", Elevation::Unsupported, true},
      {"limited, but the package is busy", Elevation::Limited, false},
  };
  for (const Case& c : cases) {
    Dialog d;
    d.rights.elevation = c.elevation;
    if (c.denied) d.DenyWrites();
    const Bytes before = d.File();
    d.Create();
    d.view.Click(ConfigRadio::Normalize);
    // The holder is taken only after Create, so reading the package at open still succeeds. The
    // refused cases need no holder.
    const auto holder = c.denied ? nullptr : d.files.memory.OpenRead(kPackage, FileShare::None);
    EXPECT_THROW(d.form.ApplyBtnClick(), EFOpenError) << c.label;
    EXPECT_FALSE(d.view.shield) << c.label;
    EXPECT_TRUE(d.rights.commandLines.empty()) << c.label;
    EXPECT_EQ(d.files.writeOpens, 1) << c.label;
    EXPECT_EQ(d.File(), before) << c.label;
  }
}

// Writes are refused only after Create, so the dialog opens without a shield. Apply meets the
// refusal without a write open of its own, then shows the shield and writes 44 through one
// handover.
TEST(SettingsElevation, APackageThatBecomesUnwritableGetsTheShieldWhenApplied) {
  Dialog d;
  d.Create();
  EXPECT_FALSE(d.view.shield);
  d.DenyWrites();
  d.view.Type("44");
  d.form.ApplyBtnClick();
  EXPECT_TRUE(d.view.shield);
  EXPECT_EQ(d.rights.commandLines.size(), 1u);
  EXPECT_EQ(ReadU16(&d.File()[19]), 44);
  EXPECT_EQ(d.files.writeOpens, 0);
}

TEST(SettingsElevation, AHeaderThatWasNeverReadIsNotWrittenThroughThePromptEither) {
  // A header that was never read is not handed over either, even when the package appears later
  // and refuses writes.
  Dialog d(std::nullopt);
  d.DenyWrites();
  d.Create();
  d.files.memory.SetFile(kPackage, PackageBytes(12, 1, 0));
  d.view.Type("30");
  d.form.ApplyBtnClick();
  EXPECT_TRUE(d.rights.commandLines.empty());
  EXPECT_EQ(d.File(), PackageBytes(12, 1, 0));
}

// ---- The elevated instance itself ----------------------------------------------------

struct Engine {
  // The package lives in an in-memory file system. Run builds the command line the system would
  // pass, with the quoted engine path first, and runs the elevated write on it. Each call gets a
  // fresh SaverComm over the same files, and the lead bytes are used for path comparison.
  explicit Engine(const Bytes& package = PackageBytes(12, 1, 0)) { files.SetFile(kPackage, package); }
  int Run(const std::string& parameters) {
    SaverComm comm(files);
    return RunWriteSettings(SplitCommandLine("\"" + kEngine + "\" " + parameters), comm, kEngine, lead);
  }
  // A missing package reads as empty bytes.
  Bytes File() const { return files.File(kPackage).value_or(Bytes{}); }
  MemoryFileAccess files;
  LeadBytes lead;
};

// Accepted handovers return kSettingsWritten and change only the setting bytes. The path may be
// quoted or differ in letter case. "007" and "00" are taken as 7 and 0, and a randomOrder of 2 or
// a soundOff of 255 is stored as given.
TEST(ElevatedWrite, WritesTheThreeSettingsIntoItsOwnPackageAsOneBlock) {
  struct Case {
    const char* parameters;
    uint16_t interval, randomOrder;
    uint8_t soundOff;
  };
  const Case cases[] = {
      {"/pavonix:write-settings C:\\Saver\\Ocean.mpf 300 0 1", 300, 0, 1},
      {"/pavonix:write-settings \"C:\\Saver\\Ocean.mpf\" 65535 1 0", 65535, 1, 0},
      {"/pavonix:write-settings c:\\saver\\OCEAN.MPF 0 2 255", 0, 2, 255},  // the system ignores case
      {"/pavonix:write-settings C:\\Saver\\Ocean.mpf 007 00 0", 7, 0, 0},
  };
  for (const Case& c : cases) {
    Engine engine;
    const Bytes before = engine.File();
    EXPECT_EQ(engine.Run(c.parameters), kSettingsWritten) << c.parameters;
    const Bytes after = engine.File();
    ExpectOnlySettingsChanged(before, after, c.parameters);
    EXPECT_EQ(ReadU16(&after[19]), c.interval) << c.parameters;
    EXPECT_EQ(ReadU16(&after[13]), c.randomOrder) << c.parameters;
    EXPECT_EQ(after[154], c.soundOff) << c.parameters;
    // No file handle is left open once the run returns.
    EXPECT_EQ(engine.files.OpenHandles(), 0) << c.parameters;
  }
}

// The handover with Motion writes it; the older form with Monitors and
// Continue alone keeps the package's Motion.
TEST(ElevatedWrite, WritesTheOptionsItCarriesAndKeepsTheOthers) {
  struct Case {
    const char* options;
    MotionMode before;
    PackageOptions after;
  };
  // Two option numbers keep the package's Motion; a third sets it. From the cases, Monitors 0, 1
  // and 2 give Primary, Each and Same. Continue and Motion take 0 for off and 1 for on or Gentle.
  const Case cases[] = {
      {"2 1", MotionMode::Gentle, {MonitorsMode::Same, true, MotionMode::Gentle}},
      {"0 0", MotionMode::Off, {MonitorsMode::Primary, false, MotionMode::Off}},
      {"2 1 0", MotionMode::Gentle, {MonitorsMode::Same, true, MotionMode::Off}},
      {"1 0 1", MotionMode::Off, {MonitorsMode::Each, false, MotionMode::Gentle}},
  };
  for (const Case& c : cases) {
    Bytes package = PackageBytes(12, 1, 0);
    PackageHeader h;
    std::copy(package.begin(), package.begin() + kHeaderSize, h.bytes.begin());
    // The package is first marked with Each, Continue off and the case's Motion, so a kept Motion
    // can be seen.
    ASSERT_TRUE(WritePackageOptions(h, {MonitorsMode::Each, false, c.before}));
    std::copy(h.bytes.begin(), h.bytes.end(), package.begin());
    Engine engine(package);
    ASSERT_EQ(engine.Run(std::string("/pavonix:write-settings C:\\Saver\\Ocean.mpf 300 1 0 ") + c.options),
              kSettingsWritten)
        << c.options;
    PackageHeader written;
    const Bytes file = engine.File();
    std::copy(file.begin(), file.begin() + kHeaderSize, written.bytes.begin());
    EXPECT_EQ(ReadPackageOptions(written), c.after) << c.options;
  }
}

// What the dialog hands over: the options, Motion included, when the header
// carries them, and the three settings alone otherwise.
TEST(ElevatedWrite, TheHandoverCarriesEveryOptionOfAMarkedHeader) {
  PackageHeader h;
  h.SetInterval(9);
  // An unmarked header gives the switch, the path and the three numbers: 9 0 0. After marking with
  // Same, Continue off and Gentle, three more follow: 2 0 1.
  const std::vector<std::string> plain = SettingsHandoverArguments("C:\\P.mpf", h);
  EXPECT_EQ(plain, (std::vector<std::string>{"/pavonix:write-settings", "C:\\P.mpf", "9", "0", "0"}));
  ASSERT_TRUE(WritePackageOptions(h, {MonitorsMode::Same, false, MotionMode::Gentle}));
  const std::vector<std::string> marked = SettingsHandoverArguments("C:\\P.mpf", h);
  EXPECT_EQ(marked, (std::vector<std::string>{"/pavonix:write-settings", "C:\\P.mpf", "9", "0", "0", "2", "0", "1"}));
  // Reading expects the program name first, so one is put in front of the handover.
  std::vector<std::string> read = {"x.scr"};
  read.insert(read.end(), marked.begin(), marked.end());
  const std::optional<SettingsHandover> back = ReadSettingsHandover(read);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->motion, MotionMode::Gentle);
}

// Only an exact form is accepted: three numbers, optionally followed by exactly two or three
// option numbers within their ranges. The switch is matched case-sensitively, and the path must
// name the engine's own package. Each number must be plain decimal that fits its field: no sign,
// hex prefix, space, exponent, trailing letter, 65536 for a 16-bit field, 256 for the sound byte,
// or six digits. A refused run leaves the file untouched.
TEST(ElevatedWrite, RefusesEverythingButAnExactHandoverForItsOwnPackage) {
  const char* const cases[] = {
      "/pavonix:write-settings",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf 5 0",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf 5 0 1 extra",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf 5 0 1 1",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf 5 0 1 3 0",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf 5 0 1 1 2",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf 5 0 1 1 0 2",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf 5 0 1 1 0 1 0",
      "/PAVONIX:WRITE-SETTINGS C:\\Saver\\Ocean.mpf 5 0 1",
      // Another package: this engine writes only its own.
      "/pavonix:write-settings C:\\Saver\\Other.mpf 5 0 1",
      "/pavonix:write-settings C:\\Other\\Ocean.mpf 5 0 1",
      "/pavonix:write-settings Ocean.mpf 5 0 1",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf. 5 0 1",
      // Numbers as the integer reading of the dialog would take them, but no
      // plain decimal field values.
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf -1 0 1",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf +5 0 1",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf $10 0 1",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf 0x10 0 1",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf \" 5\" 0 1",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf 65536 0 1",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf 5 65536 1",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf 5 0 256",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf 000005 0 1",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf 5 0 1e0",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf 5A 0 1",
      "/pavonix:write-settings C:\\Saver\\Ocean.mpf 5 0 1:",
  };
  for (const char* parameters : cases) {
    Engine engine;
    const Bytes before = engine.File();
    EXPECT_EQ(engine.Run(parameters), kSettingsRefused) << parameters;
    EXPECT_EQ(engine.File(), before) << parameters;
  }
}

TEST(ElevatedWrite, TellsWhatWentWrongThroughItsExitCode) {
  // No package: nothing to write, as in the dialog, and no file is made.
  Engine missing;
  missing.files.Remove(kPackage);
  // A missing package counts as written, and no file is created.
  EXPECT_EQ(missing.Run("/pavonix:write-settings C:\\Saver\\Ocean.mpf 5 0 1"), kSettingsWritten);
  EXPECT_FALSE(missing.files.Exists(kPackage));

  // Held open without sharing elsewhere: it cannot be read.
  Engine busy;
  const Bytes before = busy.File();
  {
    const auto holder = busy.files.OpenRead(kPackage, FileShare::None);
    // An open without sharing elsewhere makes the read fail, which returns kSettingsNotOpened and
    // leaves the bytes as they were.
    EXPECT_EQ(busy.Run("/pavonix:write-settings C:\\Saver\\Ocean.mpf 5 0 1"), kSettingsNotOpened);
  }
  EXPECT_EQ(busy.File(), before);

  // A package shorter than the header on a full disk: the block does not all go in.
  Engine full(Bytes(100, 0x11));
  full.files.SetFreeSpace(0);
  // The sound byte at 154 lies beyond the 100-byte file, so the block must grow it. With no free
  // space that write falls short.
  EXPECT_EQ(full.Run("/pavonix:write-settings C:\\Saver\\Ocean.mpf 5 0 1"), kSettingsWriteFailed);
}

TEST(ElevatedWrite, PathsAreTheSameButForTheCaseOfLettersWholeCharactersCompared) {
  const LeadBytes none;
  const LeadBytes sjis = LeadBytes::CodePage932();
  EXPECT_TRUE(SamePath("C:\\Saver\\Ocean.mpf", "c:\\SAVER\\ocean.MPF", none));
  // A shorter path differs even though it is a prefix of the other.
  EXPECT_FALSE(SamePath("C:\\Saver\\Ocean.mpf", "C:\\Saver\\Ocean.mp", none));
  EXPECT_FALSE(SamePath("C:\\Saver\\\xE9.mpf", "C:\\Saver\\\xC9.mpf", none));  // only ASCII letters fold
  // Two double-byte characters whose second bytes are "a" and "A" differ.
  EXPECT_FALSE(SamePath("C:\\\x82\x61.mpf", "C:\\\x82\x41.mpf", sjis));
  // The same double-byte character matches, with the case of the other letters ignored.
  EXPECT_TRUE(SamePath("C:\\\x82\x61.mpf", "c:\\\x82\x61.MPF", sjis));
}

}  // namespace
}  // namespace pavonix
