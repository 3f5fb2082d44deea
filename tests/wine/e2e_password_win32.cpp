// The Windows 9x screensaver password with the real pavonix.exe: the check when a
// show is to end and password change mode, against stand-ins for PASSWORD.CPL and
// MPR.DLL placed in the system folder.  Wine pretends a Windows version per
// program name, so each test names its screensaver after the case.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/unit/package_support.h"
#include "tests/wine/e2e_support_win32.h"

namespace pavonix::e2e {
namespace {

using namespace std::chrono_literals;

constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr char kUsePassword[] = "ScreenSaveUsePassword";

std::string SystemFile(const char* name) {
  char folder[MAX_PATH] = {};
  GetSystemDirectoryA(folder, MAX_PATH);
  return std::string(folder) + "\\" + name;
}

std::vector<uint8_t> Package() {
  test::PackagePlan plan;
  plan.header.SetInterval(60);
  plan.header.SetEffectMask("1");
  test::JpegPlan jpeg;
  jpeg.width = 64;
  jpeg.height = 48;
  plan.slides.push_back(test::MakeJpeg(jpeg));
  return test::MakePackage(plan);
}

std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

class Password : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = folder_ / "password.log";
    answers_ = folder_ / "answers.txt";
    SetEnvironmentVariableA("PAVONIX_TEST_PASSWORD_LOG", log_.c_str());
    SetEnvironmentVariableA("PAVONIX_TEST_PASSWORD_ANSWERS", answers_.c_str());
  }
  void TearDown() override {
    SetRegistryDword(HKEY_CURRENT_USER, kDesktopKey, kUsePassword, 0);
    DeleteFileA(SystemFile("PASSWORD.CPL").c_str());
    // Wine's own MPR.DLL back in place for every later test of the prefix.
    if (!mprOriginal_.empty()) {
      EXPECT_TRUE(CopyFileA(mprOriginal_.c_str(), SystemFile("mpr.dll").c_str(), FALSE)) << "mpr.dll not restored";
    }
    SetEnvironmentVariableA("PAVONIX_TEST_PASSWORD_LOG", nullptr);
    SetEnvironmentVariableA("PAVONIX_TEST_PASSWORD_ANSWERS", nullptr);
  }
  void InstallVerifier() {
    CopyFileOrFail(ProgramFromEnvironment("FAKE_PASSWORD_CPL"), SystemFile("PASSWORD.CPL"));
  }
  // Wine prefers its own MPR.DLL; the stand-in replaces it in the system folder
  // until TearDown, and only the programs of the test are told to take it.
  void InstallPasswordChanger() {
    mprOriginal_ = folder_ / "mpr.dll.original";
    CopyFileOrFail(SystemFile("mpr.dll"), mprOriginal_);
    CopyFileOrFail(ProgramFromEnvironment("FAKE_MPR_DLL"), SystemFile("mpr.dll"));
  }
  Saver SaverAs(const std::string& name, const std::string& version) {
    const Saver saver = PlaceSaver(folder_, name, Package());
    SetWindowsVersionFor(saver.exeName, version);
    return saver;
  }
  HWND StartShow(Process& process) {
    const HWND window = WaitForWindow(process.Id(), "PavonixFullScreen", 10s);
    PumpMessages(500ms);
    return window;
  }

  Folder folder_{"password"};
  std::string log_;
  std::string answers_;
  std::string mprOriginal_;
};

TEST_F(Password, Windows98AsksAndARefusalKeepsTheShow) {
  InstallVerifier();
  SetRegistryDword(HKEY_CURRENT_USER, kDesktopKey, kUsePassword, 1);
  WriteFileBytes(answers_, {'0', '1'});
  const Saver saver = SaverAs("Asks98", "win98");
  Process process("\"" + saver.scr + "\" /s");
  const HWND window = StartShow(process);
  ASSERT_NE(window, nullptr);

  PostMessageA(window, WM_KEYDOWN, 'K', 0);
  ASSERT_TRUE(WaitUntil([&] { return ReadText(log_).find("verify") != std::string::npos; }, 5s));
  ASSERT_TRUE(PostedMessagesHandled(window, 5s)) << "a refused password ended the show";
  EXPECT_TRUE(process.Running()) << "a refused password ended the show";
  EXPECT_TRUE(ScreensaverRunning());

  PostMessageA(window, WM_KEYDOWN, 'K', 0);
  EXPECT_EQ(process.WaitExit(5s), 0);
  // Each request loads the verifier again and hands it the show window, with
  // the cursor shown for the prompt (the show hides it: count -1, shown: 0) and
  // hidden again after a refusal, so that the second prompt finds 0 again.
  EXPECT_EQ(ReadText(log_), "verify 1 shown 0\nverify 1 shown 0\n");
  EXPECT_FALSE(ScreensaverRunning());
}

TEST_F(Password, NoPasswordAskedEndsTheShowAtOnce) {
  InstallVerifier();
  SetRegistryDword(HKEY_CURRENT_USER, kDesktopKey, kUsePassword, 0);
  const Saver saver = SaverAs("NoPassword98", "win98");
  Process process("\"" + saver.scr + "\" /s");
  const HWND window = StartShow(process);
  ASSERT_NE(window, nullptr);
  PostMessageA(window, WM_KEYDOWN, 'K', 0);
  EXPECT_EQ(process.WaitExit(5s), 0);
  EXPECT_EQ(ReadText(log_), "");
}

TEST_F(Password, TheNtFamilyAndNewerSystemsEndWithoutADialog) {
  // Windows 2000 is of the NT family.  Windows 10 counts with Windows 98, but has
  // no PASSWORD.CPL, so its show ends at once too.
  SetRegistryDword(HKEY_CURRENT_USER, kDesktopKey, kUsePassword, 1);
  for (const char* version : {"win2k", "win10"}) {
    SCOPED_TRACE(version);
    if (std::string(version) == "win2k") InstallVerifier();
    const Saver saver = SaverAs(std::string("Ends") + version, version);
    Process process("\"" + saver.scr + "\" /s");
    const HWND window = StartShow(process);
    ASSERT_NE(window, nullptr);
    PostMessageA(window, WM_KEYDOWN, 'K', 0);
    // A dialog, the system's or one of the show's own, would come before the
    // process ends: look for one while it runs.
    HWND dialog = nullptr;
    EXPECT_TRUE(WaitUntil(
        [&] { return (dialog = WaitForWindow(process.Id(), "#32770", 0ms)) != nullptr || !process.Running(); }, 5s));
    EXPECT_EQ(dialog, nullptr) << "a dialog: " << WindowText(dialog);
    EXPECT_EQ(process.WaitExit(5s), 0);
    EXPECT_EQ(ReadText(log_), "");
    DeleteFileA(SystemFile("PASSWORD.CPL").c_str());
  }
}

TEST_F(Password, ChangeModeCallsThePasswordServiceOnWindows98Only) {
  InstallPasswordChanger();
  for (const char* version : {"win98", "win2k"}) {
    SCOPED_TRACE(version);
    DeleteFileA(log_.c_str());
    const Saver saver = SaverAs(std::string("Change") + version, version);
    SetRegistryString(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\" + saver.exeName + "\\DllOverrides", "mpr",
                      "native,builtin");
    Process process("\"" + saver.scr + "\" /a 4660");
    EXPECT_EQ(process.WaitExit(10s), 0);
    const std::string expected = std::string(version) == "win98" ? "change SCRSAVE 4660 0 0\n" : "";
    EXPECT_EQ(ReadText(log_), expected);
  }
}

}  // namespace
}  // namespace pavonix::e2e
