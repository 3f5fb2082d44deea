// Where an installed screensaver lives: the per-user folder, the uninstall
// entry's strings and the Start-menu shortcuts, which the installer writes and
// the engine's uninstall finds again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/install_layout.h"

namespace pavonix {
namespace {

// The install folder is the local application-data folder followed by Programs, the program's own
// folder and the screensaver's name, each joined with one backslash.
TEST(InstallLayout, ThePerUserFolderIsBelowTheUsersProgramsFolder) {
  const LeadBytes lead;
  EXPECT_EQ(PerUserInstallFolder("C:\\Users\\Ann Lee\\AppData\\Local", "Ocean Waves", lead),
            "C:\\Users\\Ann Lee\\AppData\\Local\\Programs\\Pavonix\\Ocean Waves");
  // A local folder that already ends in a backslash still gives a single separator before
  // Programs, not two.
  EXPECT_EQ(PerUserInstallFolder("C:\\Local\\", "Ocean", lead), "C:\\Local\\Programs\\Pavonix\\Ocean");
  // The folder that holds every per-user install is the same path without the screensaver's name.
  EXPECT_EQ(PerUserInstallsFolder("C:\\Local", lead), "C:\\Local\\Programs\\Pavonix");
}

TEST(InstallLayout, TheEntryQuotesTheEnginesPathAndOffersTheQuietUninstall) {
  const std::vector<RegistryString> values =
      UninstallEntryValues("Ocean Waves", "C:\\Users\\Ann Lee\\AppData\\Local\\Programs\\Pavonix\\Ocean Waves\\Ocean Waves.scr");
  // The entry's values come in a fixed order, so the test can index them: display name, uninstall
  // command, then quiet uninstall command.
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].name, "DisplayName");
  EXPECT_EQ(values[0].value, "Ocean Waves Screensaver");
  EXPECT_EQ(values[1].name, "UninstallString");
  // The engine's path is quoted because it contains spaces. /U asks the engine to uninstall, and
  // the quiet form adds /S.
  EXPECT_EQ(values[1].value,
            "\"C:\\Users\\Ann Lee\\AppData\\Local\\Programs\\Pavonix\\Ocean Waves\\Ocean Waves.scr\" /U");
  EXPECT_EQ(values[2].name, "QuietUninstallString");
  EXPECT_EQ(values[2].value,
            "\"C:\\Users\\Ann Lee\\AppData\\Local\\Programs\\Pavonix\\Ocean Waves\\Ocean Waves.scr\" /U /S");
}

TEST(InstallLayout, ThreeShortcutsEachStartTheEngine) {
  // The Start-menu folder is named after the screensaver alone.
  EXPECT_EQ(StartMenuFolderName("Ocean Waves"), "Ocean Waves");
  const std::vector<StartMenuShortcut> shortcuts = StartMenuShortcuts("Ocean Waves");
  // Each shortcut starts the engine with its own switches: the make-current switch, /c for
  // settings and /U to uninstall.
  ASSERT_EQ(shortcuts.size(), 3u);
  EXPECT_EQ(shortcuts[0].fileName, "Use Ocean Waves as my screensaver.lnk");
  EXPECT_EQ(shortcuts[0].arguments, kMakeCurrentSwitch);
  EXPECT_EQ(shortcuts[1].fileName, "Ocean Waves settings.lnk");
  EXPECT_EQ(shortcuts[1].arguments, "/c");
  EXPECT_EQ(shortcuts[2].fileName, "Uninstall Ocean Waves.lnk");
  EXPECT_EQ(shortcuts[2].arguments, "/U");
  // Every shortcut carries a description, and its file name labels any failure.
  for (const StartMenuShortcut& s : shortcuts) EXPECT_FALSE(s.description.empty()) << s.fileName;
}

}  // namespace
}  // namespace pavonix
