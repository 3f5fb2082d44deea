// The signed programs through every path that ships them, under Wine: the
// programs of a zip (SIGNED_DIR) make an installer folder with mpftool bundle
// and with the Maker's Make installer..., and each folder installs, one for
// this user and one for everyone, with corvessa.exe /S.  Every pavonix.exe and
// corvessa.exe of the two folders and both installed .scr files are copied to
// OUT_DIR, where signed_programs_test.sh checks them byte for byte against the
// signed programs and verifies their signatures with osslsigncode.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maker/maker_ids.h"
#include "tests/unit/maker_support.h"
#include "tests/unit/package_support.h"
#include "tests/wine/e2e_maker_support_win32.h"
#include "tests/wine/e2e_support_win32.h"

namespace pavonix::e2e {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
namespace id = maker_ids;

const std::string kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }
std::string Signed(const std::string& name) { return ProgramFromEnvironment("SIGNED_DIR") + "\\" + name; }
std::string Out(const std::string& name) { return ProgramFromEnvironment("OUT_DIR") + "\\" + name; }

std::string PerUserEngine(const std::string& name) {
  char local[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local);
  return std::string(local) + "\\Programs\\Pavonix\\" + name + "\\" + name + ".scr";
}

// Installs from the folder without a window, copies the installed engine to
// OUT_DIR as outName, and removes the install again through its entry.
void InstallCopyAndRemove(const std::string& folder, const std::string& name, const char* kind,
                          const std::string& outName) {
  Process installer(Quoted(folder + "\\corvessa.exe") + " /S " + kind);
  ASSERT_EQ(installer.WaitExit(60s), 0) << "corvessa /S " << kind;
  const bool perUser = std::string(kind) == "/CURRENTUSER";
  const std::string engine = perUser ? PerUserEngine(name) : SystemFolder() + "\\" + name + ".scr";
  ASSERT_TRUE(FileExists(engine)) << engine;
  CopyFileOrFail(engine, Out(outName));
  const HKEY root = perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  SystemStart remover(RegistryString(root, kUninstall + name, "QuietUninstallString"));
  EXPECT_EQ(remover.WaitExit(30s), 0);
}

TEST(SignedPrograms, MpftoolBundleShipsThemUnchangedAndTheyInstallUnchanged) {
  // mpftool.exe finds the programs beside itself, as in the zip.
  Folder work("signed bundle");
  WriteFileBytes(work / "show.mpf", test::MakePackage(test::PackagePlan{}));
  const std::string folder = Out("bundle-folder");
  Process bundle(Quoted(Signed("mpftool.exe")) + " bundle \"Signed Bundle\" " + Quoted(work / "show.mpf") + " " +
                 Quoted(folder));
  ASSERT_EQ(bundle.WaitExit(60s), 0) << "mpftool bundle failed";
  InstallCopyAndRemove(folder, "Signed Bundle", "/CURRENTUSER", "installed-for-me.scr");
}

TEST(SignedPrograms, TheMakersInstallerFolderShipsThemUnchangedAndTheyInstallUnchanged) {
  // MakerHome copies MAKER_EXE, PAVONIX_EXE and CORVESSA_EXE: the signed ones.
  MakerHome home;
  Maker maker(home);
  ASSERT_NE(maker.window, nullptr) << "no Maker window";
  Folder work("signed maker");
  const std::string picture = work / "one.jpg";
  WriteFileBytes(picture, test::PlainJpeg(64, 48, Color{0x10, 0x80, 0xF0}));
  ASSERT_TRUE(maker.Drop({picture}));
  ASSERT_TRUE(WaitUntil([&] { return maker.Rows(id::SlideList) == 1; }, 10s));
  ASSERT_TRUE(maker.WaitUntilRead());
  maker.Click(id::MakeInstaller);
  const HWND dialog = maker.WaitForWindowTitled(id::kInstallerClass);
  ASSERT_NE(dialog, nullptr) << "no installer dialog";
  const std::string name = "Signed Maker";
  const std::string folder = Out("maker-folder");
  SendMessageTimeoutA(DescendantWithId(dialog, id::Name), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()),
                      SMTO_ABORTIFHUNG, 5000, nullptr);
  SendMessageTimeoutA(DescendantWithId(dialog, id::Folder), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()),
                      SMTO_ABORTIFHUNG, 5000, nullptr);
  PostMessageA(DescendantWithId(dialog, IDOK), BM_CLICK, 0, 0);
  const MessageBox done = WaitForMessageBox(maker.process.Id(), 60s);
  ASSERT_NE(done.hwnd, nullptr) << "the build never ended: " << maker.Status();
  PressButton(done, "OK");
  EXPECT_EQ(maker.CloseWithoutQuestion(), 0);
  InstallCopyAndRemove(folder, name, "/ALLUSERS", "installed-for-everyone.scr");
}

}  // namespace
}  // namespace pavonix::e2e
