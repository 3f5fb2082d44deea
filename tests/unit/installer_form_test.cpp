// The installer window's start and every way it closes, against stand-ins for
// the system and the window.
#include <gtest/gtest.h>

#include "tests/unit/installer_support.h"

namespace pavonix {
namespace {

using test::InstallerFixture;

// The fixture supplies a setup.inf naming "Ocean Waves". This test replaces Install.txt so the
// memo can be seen to turn its LF line ends into CRLF.
TEST(InstallerForm, StartsReadyWithTheNameFromSetupInf) {
  InstallerFixture f;
  f.system.files.SetFile("C:\\Setup\\Install.txt", test::BytesOf("Line one\nLine two"));
  f.Create();

  EXPECT_TRUE(f.view.skinActive);
  // The install folder is the program's own folder, with its trailing backslash kept.
  EXPECT_EQ(f.form.FInstallDir, "C:\\Setup\\");
  EXPECT_EQ(f.form.FScreensaverName, "Ocean Waves");
  // Blanks are dropped and the first six characters are kept before "~1.scr". The table below
  // shows an empty name giving just ".scr".
  EXPECT_EQ(f.form.FShortScrName, "OceanW~1.scr");
  EXPECT_EQ(f.view.caption, " Quorvane installer [Ocean Waves]");
  EXPECT_EQ(f.view.title, "Ocean Waves screensaver");
  EXPECT_EQ(f.view.installText, "Line one\r\nLine two");
  EXPECT_EQ(f.view.memoInstallLeft, TMainForm::kMemoLeft);
  // Only the install memo is placed in view; the setup memo is moved off the window.
  EXPECT_EQ(f.view.memoSetupLeft, TMainForm::kOutOfSight);
  EXPECT_TRUE(f.view.log.empty()) << "the design-time log is emptied";
  EXPECT_EQ(f.view.progress, 0);
  EXPECT_FALSE(f.view.closeTimer);
  EXPECT_TRUE(f.system.dialogs.empty());
  EXPECT_FALSE(f.view.closed);
}

// The name is the first line less its last four characters, whatever they are. So "Ocean
// Waves.txt" gives "Ocean Waves", and ".scr" and "" both give an empty name. Caption and title
// wrap the name with its blanks kept.
TEST(InstallerForm, NamesFromTheFirstLine) {
  const struct {
    const char* label;
    std::string firstLine;
    std::string caption;
    std::string title;
    std::string shortName;
  } cases[] = {
      {"any four characters go", "Ocean Waves.txt", " Quorvane installer [Ocean Waves]", "Ocean Waves screensaver",
       "OceanW~1.scr"},
      {"blanks at the ends stay", "  Coral Bay .scr", " Quorvane installer [  Coral Bay ]", "  Coral Bay  screensaver",
       "CoralB~1.scr"},
      {"four characters give an empty name", ".scr", " Quorvane installer []", " screensaver", ".scr"},
      {"an empty line too", "", " Quorvane installer []", " screensaver", ".scr"},
  };
  for (const auto& c : cases) {
    InstallerFixture f;
    f.SetupInf(c.firstLine);
    f.Create();
    EXPECT_EQ(f.view.caption, c.caption) << c.label;
    EXPECT_EQ(f.view.title, c.title) << c.label;
    EXPECT_EQ(f.form.FShortScrName, c.shortName) << c.label;
    EXPECT_TRUE(f.system.dialogs.empty()) << c.label;
  }
}

TEST(InstallerForm, WithoutInstallTextTheMemoStaysEmpty) {
  InstallerFixture f;
  f.system.files.Remove("C:\\Setup\\Install.txt");
  f.Create();
  EXPECT_EQ(f.view.installText, "");
  EXPECT_EQ(f.view.caption, " Quorvane installer [Ocean Waves]");
}

// The error is shown, but closing waits for the close timer so the window appears first. The
// caption keeps its design text because no name was read. When the timer fires, the window closes
// without starting a batch or removing any file.
TEST(InstallerForm, WithoutSetupInfItShowsTheErrorAndClosesItselfDeletingNothing) {
  InstallerFixture f;
  f.system.files.Remove("C:\\Setup\\setup.inf");
  f.Create();

  ASSERT_EQ(f.system.dialogs.size(), 1u);
  EXPECT_EQ(f.system.dialogs[0].text, "Cannot find install information file");
  EXPECT_EQ(f.system.dialogs[0].kind, MessageKind::Error);
  EXPECT_EQ(f.system.dialogs[0].buttons, MessageButtons::Ok);
  EXPECT_TRUE(f.view.closeTimer);
  EXPECT_FALSE(f.view.closed) << "the window is shown before the timer closes it";
  EXPECT_EQ(f.view.caption, "design caption");

  f.form.CloseTimerTimer();
  EXPECT_FALSE(f.view.closeTimer);
  EXPECT_TRUE(f.view.closed);
  EXPECT_TRUE(f.system.batches.empty());
  for (const char* name : {"corvessa.exe", "pavonix.exe", "pavonix.mpf", "Install.txt"}) {
    EXPECT_TRUE(f.system.files.Exists(std::string("C:\\Setup\\") + name)) << name;
  }
}

// setup.inf is deleted directly. The running corvessa.exe is removed by a batch written to
// TimeDel.bat. The journal fixes the order: delete, then batch, then close.
TEST(InstallerForm, CancelRemovesSetupInfAndTheInstallerOnly) {
  InstallerFixture f;
  f.Create();
  f.form.BtnCancelClick();

  EXPECT_FALSE(f.system.files.Exists("C:\\Setup\\setup.inf"));
  ASSERT_EQ(f.system.batches.size(), 1u);
  EXPECT_EQ(f.system.batches[0].target, "C:\\Setup\\corvessa.exe");
  EXPECT_EQ(f.system.batches[0].batchPath, "C:\\Setup\\TimeDel.bat");
  EXPECT_TRUE(f.view.closed);
  for (const char* name : {"pavonix.exe", "pavonix.mpf", "Install.txt"}) {
    EXPECT_TRUE(f.system.files.Exists(std::string("C:\\Setup\\") + name)) << name;
  }
  // setup.inf goes first, then the batch, then the window.
  const std::vector<std::string> expected{"delete C:\\Setup\\setup.inf", "batch C:\\Setup\\corvessa.exe", "close"};
  EXPECT_EQ(f.system.journal, expected);
}

// When writing the batch throws, the exception passes out of the click before the close, so the
// window stays open. setup.inf is already gone by then.
TEST(InstallerForm, ABatchThatCannotBeWrittenLeavesTheWindowOpen) {
  InstallerFixture f;
  f.Create();
  f.system.batchWriteFails = true;
  EXPECT_THROW(f.form.BtnCancelClick(), std::runtime_error);
  EXPECT_FALSE(f.view.closed);
  EXPECT_FALSE(f.system.files.Exists("C:\\Setup\\setup.inf")) << "deleted before the batch is written";
}

// In a drive root the folder is "D:\\" with a single backslash. "Sky.scr" loses its last four
// characters and gives "Sky".
TEST(InstallerForm, InstallerInADriveRoot) {
  InstallerFixture f;
  f.system.programPath = "D:\\corvessa.exe";
  f.system.files.SetFile("D:\\setup.inf", test::BytesOf("Sky.scr"));
  f.Create();
  EXPECT_EQ(f.form.FInstallDir, "D:\\");
  EXPECT_EQ(f.form.FScreensaverName, "Sky");
}

TEST(InstallerForm, ASetupInfHeldOpenElsewhereIsAnError) {
  InstallerFixture f;
  // Another holder with no sharing makes Create throw a message naming the path. held stays in
  // scope until the end, so the file stays locked.
  const auto held = f.system.files.OpenReadWrite("C:\\Setup\\setup.inf", FileShare::None);
  ASSERT_NE(held, nullptr);
  try {
    f.Create();
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Cannot open file C:\\Setup\\setup.inf");
  }
}

TEST(InstallerForm, TheMakersPageOpensInTheBrowser) {
  InstallerFixture f;
  f.Create();
  // The click starts the browser through the shell with the page as its parameter and leaves the
  // window open.
  f.form.lblbyartClick();
  ASSERT_EQ(f.system.programStarts.size(), 1u);
  const test::ProgramStart& start = f.system.programStarts[0];
  EXPECT_EQ(start.owner, ShellOwner::Desktop);
  EXPECT_EQ(start.file, "IEXPLORE.EXE");
  EXPECT_EQ(start.parameters, "http://www.example.org/quorvane/");
  EXPECT_EQ(start.show, ShowCommand::ShowNormal);
  EXPECT_FALSE(f.view.closed);
}

}  // namespace
}  // namespace pavonix
