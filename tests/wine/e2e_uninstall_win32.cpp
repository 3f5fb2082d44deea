// Uninstall mode of the real pavonix.exe, installed as a screensaver with its
// package and uninstall entry, and the self-delete batch on its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "shared/delete_batch.h"
#include "tests/unit/package_support.h"
#include "tests/wine/e2e_support_win32.h"

namespace pavonix::e2e {
namespace {

using namespace std::chrono_literals;


test::Bytes SmallPackage() {
  test::PackagePlan plan;
  plan.header.SetInterval(5);
  return test::MakePackage(plan);
}

// A screensaver as the installer leaves it, with its uninstall entry in the
// installer's form (and a subkey, which Windows NT will not delete along with
// its key).
struct Installed {
  Installed(const Folder& folder, const std::string& name, bool withPackage = true)
      : saver(PlaceSaver(folder, name, withPackage ? SmallPackage() : test::Bytes{})),
        key(kUninstall + name),
        batch(folder / "TimeDel.bat") {
    SetRegistryString(HKEY_LOCAL_MACHINE, key, "DisplayName", name + " Slides");
    SetRegistryString(HKEY_LOCAL_MACHINE, key, "UninstallString", "\"" + saver.scr + "\" /U");
    SetRegistryString(HKEY_LOCAL_MACHINE, key + "\\Extra", "Note", "subkey");
  }
  ~Installed() { DeleteKeyTree(HKEY_LOCAL_MACHINE, key); }
  // The entry's UninstallString, started exactly as the registry holds it, as
  // the list of installed programs starts it.
  std::unique_ptr<Process> StartUninstall() const {
    return StartAsWindowsDoes(RegistryString(HKEY_LOCAL_MACHINE, key, "UninstallString"));
  }
  bool Unchanged() const {
    return RegistryKeyExists(HKEY_LOCAL_MACHINE, key + "\\Extra") && FileExists(saver.scr) &&
           FileExists(saver.mpf) && !FileExists(batch);
  }

  Saver saver;
  std::string key;
  std::string batch;
};

TEST(UninstallMode, AnsweredYesRemovesEntryPackageAndEngineFile) {
  // Blanks in the folder and in the screensaver's name.
  Folder folder("uninstall yes");
  Installed installed(folder, "My Saver");
  const std::unique_ptr<Process> engine = installed.StartUninstall();

  const MessageBox question = WaitForMessageBox(engine->Id(), 10s);
  ASSERT_NE(question.hwnd, nullptr) << "no question";
  EXPECT_EQ(question.caption, "Confirm");
  EXPECT_EQ(question.text, "Are you sure you want to remove the My Saver Slides?");
  EXPECT_EQ(question.buttons, (std::vector<std::string>{"&Yes", "&No"}));
  PressButton(question, "&Yes");
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question.hwnd); }, 5s));

  const MessageBox done = WaitForMessageBox(engine->Id(), 10s);
  ASSERT_NE(done.hwnd, nullptr) << "no completion message";
  EXPECT_EQ(done.caption, "Information");
  EXPECT_EQ(done.text, "My Saver Slides remove completed!!!");
  // The entry goes first; the files are still there while the message is.
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, installed.key));
  EXPECT_TRUE(FileExists(installed.saver.mpf));
  EXPECT_TRUE(FileExists(installed.saver.scr));
  PressButton(done, "OK");

  EXPECT_EQ(engine->WaitExit(10s), 0);
  EXPECT_FALSE(FileExists(installed.saver.mpf));
  EXPECT_TRUE(WaitUntil([&] { return !FileExists(installed.saver.scr) && !FileExists(installed.batch); }, 20s))
      << "screensaver file or batch still there";
}

TEST(UninstallMode, AnsweredNoChangesNothing) {
  Folder folder("uninstall no");
  Installed installed(folder, "Ocean");
  const std::unique_ptr<Process> engine = installed.StartUninstall();
  const MessageBox question = WaitForMessageBox(engine->Id(), 10s);
  ASSERT_NE(question.hwnd, nullptr);
  PressButton(question, "&No");
  EXPECT_EQ(engine->WaitExit(10s), 0);
  PumpMessages(1000ms);
  EXPECT_TRUE(installed.Unchanged());
}

TEST(UninstallMode, WithoutThePackageSaysSoAndChangesNothing) {
  Folder folder("uninstall missing");
  Installed installed(folder, "Ocean", false);
  const std::unique_ptr<Process> engine = installed.StartUninstall();
  const MessageBox box = WaitForMessageBox(engine->Id(), 10s);
  ASSERT_NE(box.hwnd, nullptr);
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.text, "Resource file not found!!!");
  EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
  PressButton(box, "OK");
  EXPECT_EQ(engine->WaitExit(10s), 0);
  PumpMessages(1000ms);
  EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, installed.key + "\\Extra"));
  EXPECT_TRUE(FileExists(installed.saver.scr));
  EXPECT_FALSE(FileExists(installed.batch));
}

TEST(UninstallMode, ADisplayNameThatIsNoStringEndsTheEngineWithAnError) {
  Folder folder("uninstall dword");
  Installed installed(folder, "Ocean");
  DeleteRegistryValue(HKEY_LOCAL_MACHINE, installed.key, "DisplayName");
  SetRegistryDword(HKEY_LOCAL_MACHINE, installed.key, "DisplayName", 7);
  const std::unique_ptr<Process> engine = installed.StartUninstall();
  const MessageBox box = WaitForMessageBox(engine->Id(), 10s);
  ASSERT_NE(box.hwnd, nullptr);
  EXPECT_EQ(box.text, "Invalid data type for 'DisplayName'");
  PressButton(box, "OK");
  EXPECT_EQ(engine->WaitExit(10s), 1);
  EXPECT_TRUE(installed.Unchanged());
}

TEST(DeleteBatch, RemovesAFileInAFolderWithAnAccentedName) {
  // The command interpreter reads the batch in the OEM code page.
  Folder folder("batch J\xFCrgen");
  const std::string target = folder / "Old Saver.scr";
  WriteFileBytes(target, {1, 2, 3});
  StartDeleteBatch(target, folder / "TimeDel.bat");
  EXPECT_TRUE(WaitUntil([&] { return !FileExists(target) && !FileExists(folder / "TimeDel.bat"); }, 20s));
}

// A path with a character that the OEM code page lacks: a best-fit conversion
// would make the batch name a look-alike file, or a "?" that del takes for a
// wildcard.  The batch names such a path by its short form instead, and deletes
// the target and nothing else.
TEST(DeleteBatch, APathTheOemCodePageCannotSpellRemovesTheTargetAndNoOtherFile) {
  // The characters below are chosen for these code pages, Wine's defaults here.
  ASSERT_EQ(GetACP(), 1252u);
  ASSERT_EQ(GetOEMCP(), 437u);
  const struct {
    const char* label;
    std::string folder;  // the folder's label
    std::string name;    // the target's name
    char lost;           // the character that code page 437 lacks
    char alike;          // a character of the file that a lossy batch would delete instead
  } cases[] = {
      {"a letter that best fit makes another letter", "batch lossy name", "Old \x8A" "aver.scr", '\x8A', 'S'},  // Š
      {"a sign that becomes the wildcard ?", "batch lossy name", "Old \x80" "aver.scr", '\x80', 'X'},  // €
      {"such a letter in the folder's name", "batch \x8A" "aver", "Old Saver.scr", '\x8A', 'S'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Folder folder(c.folder);
    const std::string target = folder / c.name;
    const std::string batch = folder / "TimeDel.bat";
    // The file that the lossy spelling names, in a sibling folder where the
    // folder's name is the one that loses the character.
    std::string other = target;
    std::replace(other.begin(), other.end(), c.lost, c.alike);
    const std::string otherFolder = other.substr(0, other.find_last_of('\\'));
    struct Cleanup {
      std::string file, folder, own;
      ~Cleanup() {
        DeleteFileA(file.c_str());
        if (folder != own) RemoveDirectoryA(folder.c_str());
      }
    } cleanup{other, otherFolder, folder.Path()};
    if (otherFolder != folder.Path()) {
      ASSERT_TRUE(CreateDirectoryA(otherFolder.c_str(), nullptr));
    }
    WriteFileBytes(target, {1, 2, 3});
    WriteFileBytes(other, {4, 5, 6});

    StartDeleteBatch(target, batch);
    EXPECT_TRUE(WaitUntil([&] { return !FileExists(target) && !FileExists(batch); }, 20s))
        << "target or batch still there";
    EXPECT_TRUE(FileExists(other)) << "the batch deleted another file: " << other;
  }
}

TEST(DeleteBatch, GivesUpOnATargetThatCanNeverBeDeleted) {
  Folder folder("batch stuck");
  const std::string target = folder / "Stuck.scr";
  WriteFileBytes(target, {1, 2, 3});
  ImmutableFile stuck(target);
  ASSERT_TRUE(stuck.Ok()) << "cannot make the target undeletable";
  StartDeleteBatch(target, folder / "TimeDel.bat");
  ASSERT_TRUE(FileExists(folder / "TimeDel.bat"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitUntil([&] { return !FileExists(folder / "TimeDel.bat"); }, 180s)) << "the batch goes on";
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  std::printf("the batch gave up after %lld s\n", static_cast<long long>(seconds.count()));
  EXPECT_TRUE(FileExists(target));
}

}  // namespace
}  // namespace pavonix::e2e
