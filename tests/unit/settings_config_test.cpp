// The settings dialog's handlers against a fake dialog and an in-memory package.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/package/errors.h"
#include "engine/package/package_options.h"
#include "engine/settings/integer_text.h"
#include "engine/settings/saver_config.h"
#include "tests/unit/settings_support.h"

namespace pavonix {
namespace {

using namespace settings_test;

// Each case builds a package from the three header fields and opens the dialog. The interval
// appears as decimal text. The order radio shows Randomize for any non-zero randomOrder. The sound
// radio shows SoundOff only when soundOff is exactly 1, so 2 shows SoundOn. Filling the controls
// must neither enable Apply nor open the file for writing.
TEST(SettingsDialog, OpensWithThePackagesValuesAndApplyDisabled) {
  struct Case {
    const char* label;
    uint16_t interval, randomOrder;
    uint8_t soundOff;
    std::string text;
    ConfigRadio order, sound;
  };
  const Case cases[] = {
      {"random, sound on", 12, 1, 0, "12", ConfigRadio::Randomize, ConfigRadio::SoundOn},
      {"any non-zero order is random", 0, 2, 1, "0", ConfigRadio::Randomize, ConfigRadio::SoundOff},
      {"sequential; only 1 is off", 65535, 0, 2, "65535", ConfigRadio::Normalize, ConfigRadio::SoundOn},
  };
  for (const Case& c : cases) {
    Dialog d(PackageBytes(c.interval, c.randomOrder, c.soundOff));
    d.Create();
    EXPECT_TRUE(d.view.skin) << c.label;
    EXPECT_TRUE(d.view.settingsTab) << c.label;
    EXPECT_EQ(d.view.text, c.text) << c.label;
    EXPECT_TRUE(d.view.checked[c.order]) << c.label;
    EXPECT_TRUE(d.view.checked[c.sound]) << c.label;
    EXPECT_FALSE(d.view.apply) << c.label;
    // The header the dialog keeps still holds the package's interval once the controls are filled.
    EXPECT_EQ(d.comm.Header().Interval(), c.interval) << c.label;
    // writeOpens counts opens for writing on the fake file access, so zero means Create only read
    // the package.
    EXPECT_EQ(d.files.writeOpens, 0) << c.label;
  }
}

// The table compares each click with the header's raw value. Normalize enables Apply from
// randomOrder 1 but not from 2. Randomize enables from 0 and not from 1. SoundOn enables from
// soundOff 1 but not from 2. SoundOff enables from 0 but not from 2.
TEST(SettingsDialog, RadioClicksEnableApplyOnlyWhenTheyDifferFromTheHeader) {
  struct Case {
    uint16_t randomOrder;
    uint8_t soundOff;
    ConfigRadio click;
    bool enables;
  };
  const Case cases[] = {
      {1, 0, ConfigRadio::Normalize, true},  {2, 0, ConfigRadio::Normalize, false},
      {0, 0, ConfigRadio::Randomize, true},  {1, 0, ConfigRadio::Randomize, false},
      {0, 1, ConfigRadio::SoundOn, true},    {0, 2, ConfigRadio::SoundOn, false},
      {0, 0, ConfigRadio::SoundOff, true},   {0, 2, ConfigRadio::SoundOff, false},
  };
  for (const Case& c : cases) {
    Dialog d(PackageBytes(5, c.randomOrder, c.soundOff));
    d.Create();
    d.view.Click(c.click);
    EXPECT_EQ(d.view.apply, c.enables) << "order " << c.randomOrder << ", sound off " << int(c.soundOff)
                                       << ", click " << RadioName(c.click);
  }

  // Away and back again: compared with the header, so Apply stays enabled.
  Dialog d(PackageBytes(5, 0, 0));
  d.Create();
  // The first click has already stored random order in the header, so the second click differs
  // from it and does not switch Apply back off.
  d.view.Click(ConfigRadio::Randomize);
  d.view.Click(ConfigRadio::Normalize);
  EXPECT_TRUE(d.view.apply);

  // Names are compared exactly.
  Dialog other(PackageBytes(5, 1, 1));
  other.Create();
  // rbNormalizeClick takes the control's name. None of these matches it exactly: one differs in
  // case, one has a trailing space and one is empty. None counts as a Normalize click, so Apply
  // stays off.
  for (const char* name : {"rbnormalize", "RbNormalize", "rbNormalize ", ""}) other.form.rbNormalizeClick(name);
  EXPECT_FALSE(other.view.apply);
}

// Stepping is held to 0..60. From 5, a hundred up clicks stop at 60. From 3, four down clicks stop
// at 0.
TEST(SettingsDialog, TheSpinStepsWithinZeroToSixty) {
  Dialog d;
  d.Create();
  d.view.Type("5");
  for (int i = 0; i < 100; ++i) d.form.SpBtnIntervalUpClick();
  EXPECT_EQ(d.view.text, "60");
  d.view.Type("3");
  for (int i = 0; i < 4; ++i) d.form.SpBtnIntervalDownClick();
  EXPECT_EQ(d.view.text, "0");

  // A typed value outside the range can only be stepped back towards it.
  d.view.Type("120");
  EXPECT_EQ(d.comm.Header().Interval(), 120);
  // Above 60 the up button does nothing and down still subtracts one, so 120 becomes 119. Below 0
  // it is the other way round: -3 stays on down and becomes -2 on up.
  d.form.SpBtnIntervalUpClick();
  EXPECT_EQ(d.view.text, "120");
  d.form.SpBtnIntervalDownClick();
  EXPECT_EQ(d.view.text, "119");
  d.view.Type("-3");
  d.form.SpBtnIntervalDownClick();
  EXPECT_EQ(d.view.text, "-3");
  d.form.SpBtnIntervalUpClick();
  EXPECT_EQ(d.view.text, "-2");

  // A step is a change: it enables Apply and stores the value.
  Dialog fresh;
  fresh.Create();
  fresh.form.SpBtnIntervalUpClick();
  EXPECT_TRUE(fresh.view.apply);
  // The default package's interval is 12, so one up step gives 13 and stores it in the header
  // before any Apply.
  EXPECT_EQ(fresh.comm.Header().Interval(), 13);
}

// Both spin buttons read the edit as an integer. A text that is not one throws EConvertError
// quoting it: an empty text, letters, a trailing space, an exponent, or a number beyond 32 bits.
// The text is left as typed and Apply stays off.
TEST(SettingsDialog, TheSpinRaisesOnTextThatIsNoIntegerAndLeavesIt) {
  for (const std::string text : {"", "abc", "12 ", "1e3", "99999999999"}) {
    Dialog d;
    d.Create();
    d.view.text = text;
    try {
      d.form.SpBtnIntervalUpClick();
      ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
    }
    EXPECT_THROW(d.form.SpBtnIntervalDownClick(), EConvertError) << text;
    EXPECT_EQ(d.view.text, text);
    EXPECT_FALSE(d.view.apply) << text;
  }
}

// Typing stores the integer reading cut to 16 bits. "-1" wraps to 65535, "65536" to 0, and "70000"
// to 70000 - 65536 = 4464. "$10" and "0x1F" read as hexadecimal 16 and 31. Leading spaces pass,
// but a trailing space or 2147483648 is unreadable and stores 5 over the header's 12. Each case
// still enables Apply.
TEST(SettingsDialog, TheEditStoresWhatTheIntegerReadingGives) {
  struct Case {
    const char* text;
    uint16_t stored;
  };
  const Case cases[] = {{"120", 120}, {"  7", 7}, {"-1", 65535}, {"65536", 0}, {"70000", 4464},
                        {"$10", 16},  {"0x1F", 31}, {"abc", 5},  {"7 ", 5},    {"2147483648", 5}};
  for (const Case& c : cases) {
    Dialog d;
    d.Create();
    d.view.Type(c.text);
    EXPECT_EQ(d.comm.Header().Interval(), c.stored) << c.text;
    EXPECT_TRUE(d.view.apply) << c.text;
  }

  // An empty edit changes nothing; applying then stores 5.
  Dialog d;
  d.Create();
  d.view.Type("");
  EXPECT_FALSE(d.view.apply);
  EXPECT_EQ(d.comm.Header().Interval(), 12);
  // Typing the empty text left the header at 12 and Apply off, yet Apply writes 5 into the
  // interval bytes 19-20.
  d.form.ApplyBtnClick();
  EXPECT_EQ(ReadU16(&d.File()[19]), 5);
}

// After three changes Apply opens the file for writing once and switches itself off. Only the
// order bytes 13-14, the interval bytes 19-20 and the sound byte 154 may differ, and the length
// stays the same.
TEST(SettingsDialog, ApplyRewritesOnlyTheThreeSettingsInThePackage) {
  Dialog d(PackageBytes(12, 1, 0));
  const Bytes before = d.File();
  d.Create();
  d.view.Click(ConfigRadio::Normalize);
  d.view.Click(ConfigRadio::SoundOff);
  d.view.Type("300");
  ASSERT_TRUE(d.view.apply);
  d.form.ApplyBtnClick();
  EXPECT_FALSE(d.view.apply);
  EXPECT_EQ(d.files.writeOpens, 1);

  const Bytes after = d.File();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    const bool setting = i == 13 || i == 14 || i == 19 || i == 20 || i == 154;
    if (!setting) {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(ReadU16(&after[13]), 0);
  // 300 is 0x012C, written low byte first.
  EXPECT_EQ(after[19], 0x2C);
  EXPECT_EQ(after[20], 0x01);
  EXPECT_EQ(after[154], 1);

  // Later changes enable Apply again, and a second Apply writes again.
  d.view.Click(ConfigRadio::SoundOn);
  EXPECT_TRUE(d.view.apply);
  d.form.ApplyBtnClick();
  EXPECT_EQ(d.files.writeOpens, 2);
  EXPECT_EQ(d.File()[154], 0);
}

// The bytes the options may take: the mark and the slots.
bool OptionByte(size_t i) {
  for (size_t r : {0, 1, 2, 3, 4, 5, 10, 11, 15, 16, 17, 18, 152, 153}) {
    if (i == r) return true;
  }
  return false;
}

// A package whose reserved bytes were written by another writer shows Primary, Continue off and
// Motion off. Clicking those same radios is no change. Applying an interval change leaves every
// option byte as it was.
TEST(SettingsDialog, TheOptionsAreShownAndWrittenOnlyWhenChanged) {
  // Another writer's bytes in the reserved places (PackageBytes): no options.
  Dialog plain(PackageBytes(12, 1, 0));
  const Bytes before = plain.File();
  plain.Create();
  EXPECT_TRUE(plain.view.checked[ConfigRadio::MonitorsPrimary]);
  EXPECT_TRUE(plain.view.checked[ConfigRadio::ContinueOff]);
  EXPECT_TRUE(plain.view.checked[ConfigRadio::MotionOff]);
  // The option radios stay usable on an unmarked package, so options can be added to it.
  EXPECT_TRUE(plain.view.optionsEnabled);
  plain.view.Click(ConfigRadio::MonitorsPrimary);
  plain.view.Click(ConfigRadio::ContinueOff);
  plain.view.Click(ConfigRadio::MotionOff);
  EXPECT_FALSE(plain.view.apply) << "the options as they are";
  plain.view.Type("300");
  plain.form.ApplyBtnClick();
  for (size_t i = 0; i < before.size(); ++i) {
    if (OptionByte(i)) EXPECT_EQ(plain.File()[i], before[i]) << "reserved byte " << i << " of a package without options";
  }

  // Choosing one marks the header; the rest of the file stays.
  plain.view.Click(ConfigRadio::MonitorsEach);
  EXPECT_TRUE(plain.view.apply);
  plain.form.ApplyBtnClick();
  PackageHeader written;
  {
    const Bytes file = plain.File();
    std::copy(file.begin(), file.begin() + kHeaderSize, written.bytes.begin());
  }
  EXPECT_EQ(ReadPackageOptions(written), (PackageOptions{MonitorsMode::Each, false}));
  const Bytes after = plain.File();
  for (size_t i = 0; i < after.size(); ++i) {
    const bool setting = i == 13 || i == 14 || i == 19 || i == 20 || i == 154;
    // Apart from the setting bytes and the option bytes, the file is unchanged.
    if (!setting && !OptionByte(i)) EXPECT_EQ(after[i], before[i]) << "byte " << i;
  }

  // A marked package shows its options; clicks compare with them.
  Bytes markedBytes = PackageBytes(5, 0, 0);
  PackageHeader marked;
  std::copy(markedBytes.begin(), markedBytes.begin() + kHeaderSize, marked.bytes.begin());
  // A copy of the header is marked with Same, Continue on and Motion gentle, then put back at the
  // start of the file bytes.
  ASSERT_TRUE(WritePackageOptions(marked, {MonitorsMode::Same, true, MotionMode::Gentle}));
  std::copy(marked.bytes.begin(), marked.bytes.end(), markedBytes.begin());
  {
    Dialog d(markedBytes);
    d.Create();
    EXPECT_TRUE(d.view.checked[ConfigRadio::MonitorsSame]);
    EXPECT_TRUE(d.view.checked[ConfigRadio::ContinueOn]);
    EXPECT_TRUE(d.view.checked[ConfigRadio::MotionGentle]);
    EXPECT_FALSE(d.view.checked[ConfigRadio::MotionOff]);
    d.view.Click(ConfigRadio::MonitorsSame);
    d.view.Click(ConfigRadio::ContinueOn);
    d.view.Click(ConfigRadio::MotionGentle);
    EXPECT_FALSE(d.view.apply);
    d.view.Click(ConfigRadio::ContinueOff);
    EXPECT_TRUE(d.view.apply);
    // OK writes because Continue changed. Monitors and Motion go back out as the header held them.
    d.form.OKBtnClick();
    const Bytes file = d.File();
    std::copy(file.begin(), file.begin() + kHeaderSize, written.bytes.begin());
    EXPECT_EQ(ReadPackageOptions(written), (PackageOptions{MonitorsMode::Same, false, MotionMode::Gentle}));
  }
  // Motion alone: switching it off is a change, and is written.
  {
    Dialog d(markedBytes);
    d.Create();
    d.view.Click(ConfigRadio::MotionOff);
    EXPECT_TRUE(d.view.apply);
    d.form.ApplyBtnClick();
    const Bytes file = d.File();
    std::copy(file.begin(), file.begin() + kHeaderSize, written.bytes.begin());
    EXPECT_EQ(ReadPackageOptions(written), (PackageOptions{MonitorsMode::Same, true, MotionMode::Off}));
  }

  // Options of a version this engine does not know: greyed, and kept as they are.
  Bytes newer = markedBytes;
  // Byte 4 is one of the option bytes. With 9 there the dialog greys the options, and an interval
  // Apply writes the file without touching any option byte.
  newer[4] = 9;
  Dialog unknown(newer);
  unknown.Create();
  EXPECT_FALSE(unknown.view.optionsEnabled);
  unknown.view.Type("42");
  unknown.form.ApplyBtnClick();
  for (size_t i = 0; i < newer.size(); ++i) {
    if (OptionByte(i)) EXPECT_EQ(unknown.File()[i], newer[i]) << "byte " << i;
  }
}

// OK and Cancel each close the dialog once. OK writes only when a change is pending, and Cancel
// never writes. The file equals its earlier bytes exactly when no write happened.
TEST(SettingsDialog, OkWritesOnceAfterAChangeAndCancelNever) {
  struct Case {
    const char* label;
    bool change;
    bool ok;
    int writes;
  };
  const Case cases[] = {
      {"OK after a change", true, true, 1},
      {"OK without a change", false, true, 0},
      {"Cancel after a change", true, false, 0},
  };
  for (const Case& c : cases) {
    Dialog d;
    const Bytes before = d.File();
    d.Create();
    if (c.change) d.view.Click(ConfigRadio::Normalize);
    if (c.ok) d.form.OKBtnClick(); else d.form.CancelBtnClick();
    EXPECT_EQ(d.view.closes, 1) << c.label;
    EXPECT_EQ(d.files.writeOpens, c.writes) << c.label;
    EXPECT_EQ(d.File() == before, c.writes == 0) << c.label;
  }

  // OK right after Apply: nothing is left to write.
  Dialog d;
  d.Create();
  d.view.Type("9");
  d.form.ApplyBtnClick();
  // Apply has already cleared the pending change, so OK only closes and the write count stays at
  // Apply's one.
  d.form.OKBtnClick();
  EXPECT_EQ(d.files.writeOpens, 1);
}

// A refused open for writing throws EFOpenError naming the package, from both Apply and OK. Apply
// stays enabled, the dialog stays open and the file is unchanged. Once the holder is gone, OK
// writes the pending Normalize and closes.
TEST(SettingsDialog, APackageThatCannotBeWrittenKeepsApplyEnabledAndTheDialogOpen) {
  Dialog d;
  const Bytes before = d.File();
  d.Create();
  d.view.Click(ConfigRadio::Normalize);
  {
    // Held open without sharing elsewhere, as a running show's read or a
    // read-only file makes the open for writing fail.
    const auto holder = d.files.memory.OpenRead(kPackage, FileShare::None);
    ASSERT_NE(holder, nullptr);
    // Apply is tried first. Because the failure keeps the change pending, OK still has something
    // to write.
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
  }
  // The holder was released at the end of the block, so this open for writing succeeds.
  d.form.OKBtnClick();
  EXPECT_EQ(d.view.closes, 1);
  EXPECT_EQ(ReadU16(&d.File()[13]), 0);
}

// Without a package at Create the controls keep their design values: 5, Normalize and SoundOn.
// Apply then creates no file, and it does not write a package that turns up later either.
TEST(SettingsDialog, AHeaderThatWasNeverReadIsNeverWritten) {
  // No package when the dialog opens: design values, and Apply makes no file.
  Dialog missing(std::nullopt);
  missing.Create();
  EXPECT_EQ(missing.view.text, "5");
  EXPECT_TRUE(missing.view.checked[ConfigRadio::Normalize]);
  EXPECT_TRUE(missing.view.checked[ConfigRadio::SoundOn]);
  EXPECT_FALSE(missing.view.apply);
  missing.view.Click(ConfigRadio::Randomize);
  missing.view.Type("30");
  missing.form.ApplyBtnClick();
  EXPECT_FALSE(missing.files.memory.Exists(kPackage));
  // Nor when the package turns up before Apply: its counts and effect mask
  // would be overwritten with the zeros of a header that was never read.
  missing.files.memory.SetFile(kPackage, PackageBytes(12, 1, 0));
  missing.view.Type("31");
  missing.form.ApplyBtnClick();
  EXPECT_EQ(missing.File(), PackageBytes(12, 1, 0));
  EXPECT_EQ(missing.files.writeOpens, 0);

  // A package that cannot be read when the dialog opens: the error comes after
  // the skin and the tab, the controls keep their design values.
  Dialog locked;
  {
    // An open without sharing makes Create's read fail. The error is thrown after the skin and the
    // settings tab are shown.
    const auto holder = locked.files.memory.OpenReadWrite(kPackage, FileShare::None);
    try {
      locked.Create();
      ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
      EXPECT_STREQ(e.what(), "Cannot open file C:\\Saver\\Ocean.mpf");
    }
  }
  EXPECT_TRUE(locked.view.skin);
  EXPECT_TRUE(locked.view.settingsTab);
  EXPECT_EQ(locked.view.text, "5");
  EXPECT_FALSE(locked.view.apply);
  locked.view.Click(ConfigRadio::Randomize);
  locked.form.OKBtnClick();
  // The header was never read, so after the holder is released OK closes without writing the
  // Randomize click.
  EXPECT_EQ(locked.File(), PackageBytes(12, 1, 0));
  EXPECT_EQ(locked.view.closes, 1);
}

// Shell calls are recorded in call order. Label4 and Label6 each open the web address with a
// browser program owned by the desktop. Label5, the third call, opens a mail address with no owner
// and no parameters.
TEST(SettingsDialog, LinksOpenTheBrowserAndTheMailProgram) {
  Dialog d;
  d.form.Label4Click();
  d.form.Label6Click();
  d.form.Label5Click();
  ASSERT_EQ(d.view.shell.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(d.view.shell[i].owner, ShellOwner::Desktop);
    EXPECT_EQ(d.view.shell[i].operation, "open");
    EXPECT_EQ(d.view.shell[i].file, "IEXPLORE.EXE");
    EXPECT_EQ(d.view.shell[i].parameters, ConfigTexts::kWebAddress);
  }
  EXPECT_EQ(d.view.shell[2].owner, ShellOwner::None);
  EXPECT_EQ(d.view.shell[2].operation, "open");
  EXPECT_EQ(d.view.shell[2].file, "mailto:support@example.org");
  EXPECT_EQ(d.view.shell[2].parameters, "");
}

}  // namespace
}  // namespace pavonix
