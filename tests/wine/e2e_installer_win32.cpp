// The real corvessa.exe and pavonix.exe under Wine: an installer folder as it is
// shipped, the window, the install into the system folder, the registry and the
// profile files, every way the installer closes, and the installed screensaver
// showing its slide and removing itself again.
//
// The test runs with the build's own bitness.  The i686 build runs under WOW64
// in a 64-bit prefix, as on 64-bit Windows: its view of the system folder and of
// HKLM\Software is redirected like the installer's, so the files and keys it
// looks at are the installer's; what the installer records for others is
// started by a 64-bit program (SystemStart), as Windows starts it.
//
// E2E_EXPECT_DPI (default 96) is the DPI the prefix runs at; the layout checks
// scale with it.  With E2E_SCREENSHOT_DIR set, pictures of the window are left
// there as installer-<dpi>-<state>.bmp.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "installer/main_form_ids.h"
#include "tests/unit/package_support.h"
#include "tests/wine/e2e_support_win32.h"

namespace pavonix::e2e {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

// Window positions of another process are read in physical pixels.
[[maybe_unused]] const bool kDpiAware = MakeTestDpiAware();

constexpr Color kOrange{0x20, 0x80, 0xF0};  // B, G, R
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

std::string Installed(const std::string& name) { return SystemFolder() + "\\" + name; }

// The file name part of the short (8.3) path that the file system gives.
std::string ShortFileName(const std::string& path) {
  char buffer[MAX_PATH] = {};
  if (GetShortPathNameA(path.c_str(), buffer, MAX_PATH) == 0) return {};
  const std::string shortPath = buffer;
  return shortPath.substr(shortPath.find_last_of('\\') + 1);
}

// A command line: the program's path in quotes, then the arguments.
std::string CommandLine(const std::string& program, const std::string& arguments = "") {
  std::string line = "\"";
  line += program;
  line += "\"";
  if (!arguments.empty()) line += " " + arguments;
  return line;
}

std::string ProfileValue(const char* file, const char* section, const char* key) {
  char value[512] = {};
  if (file == nullptr) {
    GetProfileStringA(section, key, "", value, sizeof value);
  } else {
    GetPrivateProfileStringA(section, key, "", value, sizeof value, file);
  }
  return value;
}

Bytes SlidePackage() {
  test::JpegPlan jpeg;
  jpeg.width = 320;
  jpeg.height = 240;
  jpeg.quality = 100;
  jpeg.pixel = [](int, int) { return std::array<uint8_t, 4>{kOrange.R, kOrange.G, kOrange.B, 0}; };
  test::PackagePlan plan;
  plan.header.SetInterval(60);
  plan.header.SetEffectMask(std::string(126, '1'));
  plan.slides.push_back(test::MakeJpeg(jpeg));
  return test::MakePackage(plan);
}

// The lines of an edit control's text, each of which ends in CR LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start) + " <no line end>");
  return lines;
}

// What an installer folder holds besides corvessa.exe; each part can be left out.
struct ShippedParts {
  std::string setupInf = "Ocean Waves.scr\r\nSecond Line.scr\r\n";  // empty: none
  bool engine = true;
  bool package = true;
  std::string installText = "Welcome to the Ocean Waves screensaver.\r\n\r\nPress Install to set it up.\r\n";
};

// An installer folder as it is shipped: corvessa.exe, pavonix.exe, the package as
// pavonix.mpf, setup.inf and Install.txt; each part can be left out.
struct ShippedFolder {
  using Parts = ShippedParts;

  explicit ShippedFolder(const std::string& label, const Parts& parts = Parts{}) : folder(label) {
    CopyFileOrFail(ProgramFromEnvironment("CORVESSA_EXE"), folder / "corvessa.exe");
    if (parts.engine) CopyFileOrFail(ProgramFromEnvironment("PAVONIX_EXE"), folder / "pavonix.exe");
    if (parts.package) WriteFileBytes(folder / "pavonix.mpf", package);
    if (!parts.setupInf.empty())
      WriteFileBytes(folder / "setup.inf", Bytes(parts.setupInf.begin(), parts.setupInf.end()));
    if (!parts.installText.empty()) {
      WriteFileBytes(folder / "Install.txt", Bytes(parts.installText.begin(), parts.installText.end()));
    }
  }

  // The names in the folder, sorted.
  std::vector<std::string> Names() const { return FolderNames(folder.Path()); }

  // Waits until the self-delete batch has removed the installer and itself.
  bool BatchDone() const {
    return WaitUntil([&] { return !FileExists(folder / "corvessa.exe") && !FileExists(folder / "TimeDel.bat"); }, 30s);
  }

  Bytes package = SlidePackage();
  Folder folder;
};

// A running installer and its window.
struct Installer {
  explicit Installer(const ShippedFolder& shipped) : Installer(shipped.folder.Path()) {}
  explicit Installer(const std::string& folder) : process(CommandLine(folder + "\\corvessa.exe")) {
    window = WaitForWindow(process.Id(), CORVESSA_MAIN_FORM_CLASS, 10s);
  }
  HWND Control(int id) const { return GetDlgItem(window, id); }
  void Click(int id) const { PostMessageA(Control(id), BM_CLICK, 0, 0); }
  std::string Caption() const { return WindowText(window); }
  std::vector<std::string> Log() const { return Lines(WindowText(Control(CORVESSA_ID_MEMO_SETUP))); }
  int Progress() const {
    DWORD_PTR position = 0;
    SendMessageTimeoutA(Control(CORVESSA_ID_PROGRESS_SETUP), PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 2000, &position);
    return static_cast<int>(position);
  }
  // The control's place in the window's client area.
  RECT Place(int id) const {
    RECT r{};
    GetWindowRect(Control(id), &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  bool Visible(int id) const {
    const RECT r = Place(id);
    RECT client{};
    GetClientRect(window, &client);
    return r.right > 0 && r.left < client.right;
  }
  // True once the window's thread has come back to its message loop after
  // everything posted to it so far: a step size posted to the progress bar is
  // taken only where posted messages are (a message loop; not the pauses of the
  // install, which take only paint messages), and in order.  A message sent
  // would not tell: the pauses answer those too.
  bool BackInItsMessageLoop() const {
    constexpr UINT kGetStep = WM_USER + 13;  // PBM_GETSTEP
    const HWND bar = Control(CORVESSA_ID_PROGRESS_SETUP);
    if (!PostMessageA(bar, PBM_SETSTEP, 7, 0)) return false;
    const bool taken = WaitUntil(
        [&] {
          DWORD_PTR step = 0;
          return SendMessageTimeoutA(bar, kGetStep, 0, 0, SMTO_ABORTIFHUNG, 2000, &step) != 0 && step == 7;
        },
        10s);
    DWORD_PTR previous = 0;
    SendMessageTimeoutA(bar, PBM_SETSTEP, 10, 0, SMTO_ABORTIFHUNG, 2000, &previous);
    return taken;
  }
  void Screenshot(const std::string& state) const {
    const std::string dir = ProgramFromEnvironment("E2E_SCREENSHOT_DIR");
    if (dir.empty()) return;
    SaveBitmap(CaptureScreen(), dir + "\\installer-" + std::to_string(ExpectedDpi()) + "-" + state + ".bmp");
  }

  Process process;
  HWND window = nullptr;
};

// Enter, pressed and released on the keyboard.
void PressEnter() {
  INPUT inputs[2]{};
  inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
  inputs[0].ki.wVk = inputs[1].ki.wVk = VK_RETURN;
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, inputs, sizeof(INPUT));
}

void RemoveInstalled(const std::string& trimmedName, const std::string& keyName) {
  DeleteFileA(Installed(trimmedName + ".scr").c_str());
  DeleteFileA(Installed(trimmedName + ".mpf").c_str());
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kUninstall + keyName).c_str());
}

void SaveScreen(const Bitmap& screen, const std::string& state) {
  const std::string dir = ProgramFromEnvironment("E2E_SCREENSHOT_DIR");
  if (!dir.empty()) SaveBitmap(screen, dir + "\\installer-" + std::to_string(ExpectedDpi()) + "-" + state + ".bmp");
}

// The screensaver that SYSTEM.INI names, started with /s by a 64-bit program as
// the system starts screensavers: it shows the orange slide, and a key ends it.
void ShowsItsSlideFromSystemIni(const std::string& screenshotState) {
  const std::string scr = ProfileValue("SYSTEM.INI", "boot", "SCRNSAVE.EXE");
  std::printf("[ value ] SYSTEM.INI SCRNSAVE.EXE=%s\n", scr.c_str());
  SystemStart show(scr + " /s");
  ASSERT_EQ(show.StartError(), 0u) << "a 64-bit program cannot start " << scr;
  const HWND window = WaitForWindow(show.Id(), "PavonixFullScreen", 10s);
  ASSERT_NE(window, nullptr) << "no show";
  Bitmap screen;
  EXPECT_TRUE(WaitForSlideOnBlack(kOrange, 320, 240, 15s, &screen)) << "the slide never showed";
  SaveScreen(screen, screenshotState);
  PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(show.WaitExit(5s), 0);
}

// The entry's UninstallString, started exactly as the registry holds it by a
// 64-bit program, as the list of installed programs starts it.  Answered Yes, it
// removes the entry, the package and the engine.
void UninstallsFromItsEntry(const std::string& keyName, const std::string& trimmedName) {
  const std::string uninstall = RegistryString(HKEY_LOCAL_MACHINE, kUninstall + keyName, "UninstallString");
  std::printf("[ value ] UninstallString=%s\n", uninstall.c_str());
  ASSERT_FALSE(uninstall.empty()) << "no UninstallString";
  SystemStart engine(uninstall);
  ASSERT_EQ(engine.StartError(), 0u) << "a 64-bit program cannot start " << uninstall;
  const std::string displayName = trimmedName + " Screensaver";
  const MessageBox question = WaitForMessageBox(engine.Id(), 10s);
  ASSERT_NE(question.hwnd, nullptr) << "no question; the engine ended with " << engine.WaitExit(5s);
  EXPECT_EQ(question.text, "Are you sure you want to remove the " + displayName + "?");
  ASSERT_TRUE(PressButton(question, "&Yes"));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question.hwnd); }, 5s));
  const MessageBox removed = WaitForMessageBox(engine.Id(), 10s);
  ASSERT_NE(removed.hwnd, nullptr) << "no completion message";
  EXPECT_EQ(removed.text, displayName + " remove completed!!!");
  ASSERT_TRUE(PressButton(removed, "OK"));
  EXPECT_EQ(engine.WaitExit(10s), 0);
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstall + keyName));
  EXPECT_FALSE(FileExists(Installed(trimmedName + ".mpf")));
  EXPECT_TRUE(WaitUntil(
      [&] { return !FileExists(Installed(trimmedName + ".scr")) && !FileExists(Installed("TimeDel.bat")); }, 30s))
      << "the screensaver file is still there";
}

TEST(Installer, TheWindowAtItsDpi) {
  ShippedFolder shipped("layout");
  Installer installer(shipped);
  ASSERT_NE(installer.window, nullptr) << "no installer window";
  const int dpi = ExpectedDpi();
  auto scaled = [dpi](int x) { return MulDiv(x, dpi, 96); };

  RECT client{};
  GetClientRect(installer.window, &client);
  EXPECT_EQ(client.right, scaled(569));
  EXPECT_EQ(client.bottom, scaled(365)) << "333 and the row of the kind of install";
  const struct {
    const char* name;
    int id;
    int x, y, width, height;
  } table[] = {
      {"ImageBg", CORVESSA_ID_IMAGE_BG, 8, 8, 164, 314},
      {"DRLblScreensaverTitle", CORVESSA_ID_TITLE, 185, 7, 376, 65},
      {"MemoInstall", CORVESSA_ID_MEMO_INSTALL, 184, 80, 377, 179},
      {"ProgressSetup", CORVESSA_ID_PROGRESS_SETUP, 184, 271, 377, 15},
      {"Bevel1", CORVESSA_ID_BEVEL1, 184, 293, 377, 2},
      {"BtnStart", CORVESSA_ID_BTN_START, 402, 303, 75, 23},
      {"BtnCancel", CORVESSA_ID_BTN_CANCEL, 487, 303, 75, 23},
      {"lblbyart", CORVESSA_ID_LBL_BY_ART, 185, 307, 180, 16},
      {"Bevel2", CORVESSA_ID_BEVEL2, 8, 333, 553, 2},
      {"Only for me", CORVESSA_ID_ONLY_FOR_ME, 184, 341, 150, 18},
      {"For everyone", CORVESSA_ID_FOR_EVERYONE, 344, 341, 217, 18},
  };
  for (const auto& c : table) {
    const RECT r = installer.Place(c.id);
    EXPECT_EQ(r.left, scaled(c.x)) << c.name;
    EXPECT_EQ(r.top, scaled(c.y)) << c.name;
    EXPECT_EQ(r.right, scaled(c.x + c.width)) << c.name;
    EXPECT_EQ(r.bottom, scaled(c.y + c.height)) << c.name;
  }
  EXPECT_FALSE(installer.Visible(CORVESSA_ID_MEMO_SETUP)) << "the progress log waits out of sight";

  const LONG_PTR style = GetWindowLongPtrA(installer.window, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  EXPECT_EQ(WindowText(installer.Control(CORVESSA_ID_BTN_START)), "&Install");
  EXPECT_EQ(WindowText(installer.Control(CORVESSA_ID_BTN_CANCEL)), "&Cancel");
  EXPECT_EQ(WindowText(installer.Control(CORVESSA_ID_LBL_BY_ART)), "by Quorvane v.1.8");
  EXPECT_EQ(WindowText(installer.Control(CORVESSA_ID_ONLY_FOR_ME)), "&Only for me");
  EXPECT_EQ(WindowText(installer.Control(CORVESSA_ID_FOR_EVERYONE)), "For &everyone on this PC");
  // An administrator's installer starts at the install for everyone.
  EXPECT_EQ(SendMessageA(installer.Control(CORVESSA_ID_FOR_EVERYONE), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(installer.Control(CORVESSA_ID_ONLY_FOR_ME), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(GetWindow(installer.Control(CORVESSA_ID_BTN_START), GW_HWNDFIRST), installer.Control(CORVESSA_ID_BTN_START))
      << "Install comes first in the tab order";

  // The taskbar shows the program's title: the window's owner carries it.
  const HWND owner = GetWindow(installer.window, GW_OWNER);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(ClassOf(owner), CORVESSA_APPLICATION_CLASS);
  EXPECT_EQ(WindowText(owner), "Quorvane Installation");
  EXPECT_TRUE(IsWindowVisible(owner));
  EXPECT_EQ(GetWindow(owner, GW_OWNER), nullptr);

  installer.Screenshot("ready");
  installer.Click(CORVESSA_ID_BTN_CANCEL);
  EXPECT_EQ(installer.process.WaitExit(10s), 0);
}

TEST(Installer, InstallsRunsAndUninstallsTheScreensaver) {
  RemoveInstalled("Ocean Waves", "Ocean Waves");
  ShippedFolder shipped("install");
  const Bytes engine = ReadFileBytes(ProgramFromEnvironment("PAVONIX_EXE"));
  Installer installer(shipped);
  ASSERT_NE(installer.window, nullptr) << "no installer window";

  EXPECT_EQ(installer.Caption(), " Quorvane installer [Ocean Waves]");
  EXPECT_EQ(WindowText(installer.Control(CORVESSA_ID_TITLE)), "Ocean Waves screensaver");
  EXPECT_EQ(WindowText(installer.Control(CORVESSA_ID_MEMO_INSTALL)),
            "Welcome to the Ocean Waves screensaver.\r\n\r\nPress Install to set it up.\r\n");
  EXPECT_EQ(WindowText(installer.Control(CORVESSA_ID_MEMO_SETUP)), "");
  EXPECT_EQ(installer.Progress(), 0);

  installer.Click(CORVESSA_ID_BTN_START);
  const auto clicked = std::chrono::steady_clock::now();
  const auto msSinceClick = [&] {
    return static_cast<long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clicked).count());
  };
  // Part way the log and the bar have been drawn while the sequence pauses.
  int partWay = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        partWay = installer.Progress();
        return partWay > 10;
      },
      20s))
      << "the bar never got past 10";
  std::printf("[ figure ] click to the bar past 10: %lld ms (at %d)\n", msSinceClick(), partWay);
  EXPECT_LT(partWay, 100) << "the bar was not seen part way";
  EXPECT_TRUE(installer.Visible(CORVESSA_ID_MEMO_SETUP));
  EXPECT_FALSE(installer.Visible(CORVESSA_ID_MEMO_INSTALL));
  installer.Screenshot("installing");
  // Five of the six seconds in, a window that took no message all along would
  // count as hung; this one answers all along.
  ASSERT_TRUE(WaitUntil([&] { return installer.Progress() >= 80; }, 20s)) << "the bar never got to 80";
  std::printf("[ figure ] click to the bar at 80: %lld ms\n", msSinceClick());
  EXPECT_FALSE(IsHungAppWindow(installer.window));

  const MessageBox done = WaitForMessageBox(installer.process.Id(), 15s);
  ASSERT_NE(done.hwnd, nullptr) << "no completion message";
  EXPECT_EQ(done.caption, "Information");
  EXPECT_EQ(done.text, "Ocean Waves screensaver installation completed!!!");
  EXPECT_EQ(installer.Log(), kSuccessLog);
  EXPECT_EQ(installer.Progress(), 100);
  installer.Screenshot("done");

  // Everything is in place while the message waits.
  EXPECT_EQ(ReadFileBytes(Installed("Ocean Waves.scr")), engine) << "the .scr is the engine, byte for byte";
  EXPECT_EQ(ReadFileBytes(Installed("Ocean Waves.mpf")), shipped.package);
  EXPECT_EQ(RegistryString(HKEY_LOCAL_MACHINE, kUninstall + "Ocean Waves", "DisplayName"), "Ocean Waves Screensaver");
  // The paths the install records name the file where 64-bit programs find it:
  // the long name in quotes, and the short name the file system gave.
  EXPECT_EQ(RegistryString(HKEY_LOCAL_MACHINE, kUninstall + "Ocean Waves", "UninstallString"),
            "\"" + SystemFolderOf64BitPrograms() + "\\Ocean Waves.scr\" /U");
  EXPECT_EQ(ProfileValue(nullptr, "boot", "SCRNSAVE.EXE"), "Ocean Waves.scr");
  const std::string shortName = ShortFileName(Installed("Ocean Waves.scr"));
  ASSERT_FALSE(shortName.empty());
  EXPECT_EQ(ProfileValue("SYSTEM.INI", "boot", "SCRNSAVE.EXE"), SystemFolderOf64BitPrograms() + "\\" + shortName);

  ASSERT_TRUE(PressButton(done, "OK"));
  EXPECT_EQ(installer.process.WaitExit(15s), 0);
  EXPECT_TRUE(shipped.BatchDone()) << "the installer is still there";
  EXPECT_EQ(shipped.Names(), std::vector<std::string>{"Install.txt"});

  // The installed screensaver shows its slide and removes itself again, each
  // started as the system starts it.
  ShowsItsSlideFromSystemIni("show");
  UninstallsFromItsEntry("Ocean Waves", "Ocean Waves");
}

TEST(Installer, AMissingPackageInstallsNothing) {
  RemoveInstalled("Broken Reef", "Broken Reef");
  ShippedFolder::Parts parts;
  parts.setupInf = "Broken Reef.scr\r\n";
  parts.package = false;
  ShippedFolder shipped("nopackage", parts);
  Installer installer(shipped);
  ASSERT_NE(installer.window, nullptr);
  installer.Click(CORVESSA_ID_BTN_START);

  const MessageBox failed = WaitForMessageBox(installer.process.Id(), 10s);
  ASSERT_NE(failed.hwnd, nullptr) << "no error message";
  EXPECT_EQ(failed.caption, "Error");
  EXPECT_EQ(failed.text, "Broken Reef screensaver installation failed!!!");
  EXPECT_EQ(installer.Progress(), 10);
  EXPECT_EQ(installer.Log(), (std::vector<std::string>{"Installing Broken Reef screensaver start!!!", "",
                                                       "     Unpacking screensaver...", ""}));
  // The missing package is found before anything is copied: no engine goes in
  // without it.
  EXPECT_FALSE(FileExists(Installed("Broken Reef.scr")));
  EXPECT_FALSE(FileExists(Installed("Broken Reef.mpf")));
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstall + "Broken Reef"));

  ASSERT_TRUE(PressButton(failed, "OK"));
  EXPECT_EQ(installer.process.WaitExit(10s), 0);
  EXPECT_TRUE(shipped.BatchDone());
  EXPECT_EQ(shipped.Names(), (std::vector<std::string>{"Install.txt", "pavonix.exe"}));
  RemoveInstalled("Broken Reef", "Broken Reef");
}

TEST(Installer, WithoutSetupInfItClosesItselfAndDeletesNothing) {
  ShippedFolder::Parts parts;
  parts.setupInf = "";
  ShippedFolder shipped("nosetup", parts);
  Process process(CommandLine(shipped.folder / "corvessa.exe"));
  const MessageBox error = WaitForMessageBox(process.Id(), 10s);
  ASSERT_NE(error.hwnd, nullptr) << "no error message";
  EXPECT_EQ(error.caption, "Error");
  EXPECT_EQ(error.text, "Cannot find install information file");
  ASSERT_TRUE(PressButton(error, "OK"));
  EXPECT_EQ(process.WaitExit(5s), 0) << "the window did not close itself";
  PumpMessages(1s);
  EXPECT_EQ(shipped.Names(), (std::vector<std::string>{"Install.txt", "corvessa.exe", "pavonix.exe", "pavonix.mpf"}));
}

TEST(Installer, ClosingDeletesOnlyThroughCancel) {
  {
    SCOPED_TRACE("Cancel: setup.inf and the installer go");
    ShippedFolder shipped("cancel");
    Installer installer(shipped);
    ASSERT_NE(installer.window, nullptr);
    installer.Click(CORVESSA_ID_BTN_CANCEL);
    EXPECT_EQ(installer.process.WaitExit(10s), 0);
    EXPECT_TRUE(shipped.BatchDone());
    EXPECT_EQ(shipped.Names(), (std::vector<std::string>{"Install.txt", "pavonix.exe", "pavonix.mpf"}));
  }
  {
    SCOPED_TRACE("the title bar's close button: everything stays");
    ShippedFolder shipped("close");
    Installer installer(shipped);
    ASSERT_NE(installer.window, nullptr);
    PostMessageA(installer.window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(installer.process.WaitExit(10s), 0);
    PumpMessages(1s);
    EXPECT_EQ(shipped.Names(),
              (std::vector<std::string>{"Install.txt", "corvessa.exe", "pavonix.exe", "pavonix.mpf", "setup.inf"}));
  }
}

TEST(Installer, BlanksAtTheEndsOfTheName) {
  RemoveInstalled("Coral Bay", "  Coral Bay ");
  ShippedFolder::Parts parts;
  parts.setupInf = "  Coral Bay .scr\r\n";
  ShippedFolder shipped("blanks", parts);
  Installer installer(shipped);
  ASSERT_NE(installer.window, nullptr);
  EXPECT_EQ(installer.Caption(), " Quorvane installer [  Coral Bay ]");
  EXPECT_EQ(WindowText(installer.Control(CORVESSA_ID_TITLE)), "  Coral Bay  screensaver");

  installer.Click(CORVESSA_ID_BTN_START);
  const MessageBox done = WaitForMessageBox(installer.process.Id(), 15s);
  ASSERT_NE(done.hwnd, nullptr);
  EXPECT_EQ(done.text, "Coral Bay screensaver installation completed!!!");
  EXPECT_EQ(installer.Log().at(0), "Installing Coral Bay screensaver start!!!");
  EXPECT_TRUE(FileExists(Installed("Coral Bay.scr")));
  EXPECT_TRUE(FileExists(Installed("Coral Bay.mpf")));
  EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstall + "  Coral Bay ")) << "the key keeps the blanks";
  EXPECT_EQ(RegistryString(HKEY_LOCAL_MACHINE, kUninstall + "  Coral Bay ", "DisplayName"), "Coral Bay Screensaver");
  EXPECT_EQ(RegistryString(HKEY_LOCAL_MACHINE, kUninstall + "  Coral Bay ", "UninstallString"),
            "\"" + SystemFolderOf64BitPrograms() + "\\Coral Bay.scr\" /U");
  // The right-trimmed name keeps its leading blanks, but the profile functions
  // drop leading blanks from every value they write.
  EXPECT_EQ(ProfileValue(nullptr, "boot", "SCRNSAVE.EXE"), "Coral Bay.scr");
  EXPECT_EQ(ProfileValue("SYSTEM.INI", "boot", "SCRNSAVE.EXE"),
            SystemFolderOf64BitPrograms() + "\\" + ShortFileName(Installed("Coral Bay.scr")));
  ASSERT_TRUE(PressButton(done, "OK"));
  EXPECT_EQ(installer.process.WaitExit(15s), 0);
  RemoveInstalled("Coral Bay", "  Coral Bay ");
}

TEST(Installer, NamesThatCannotBeInstalledAreRefusedAndNothingChanges) {
  const struct {
    const char* label;
    std::string setupInf;
    std::string name;  // as the caption shows it
    std::string refusal;
  } cases[] = {
      {"empty", "abc\r\n", "", "The install information file names no screensaver!!!"},
      // The engine would look for its package and its entry under "Version 1".
      {"dot", "Version 1.5.scr\r\n", "Version 1.5",
       "\"Version 1.5\" cannot be the name of a screensaver file: the name holds a dot!!!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // An empty name must not make the Uninstall key itself a thing to delete.
    if (!c.name.empty()) RemoveInstalled(c.name, c.name);
    const std::string winIni = ProfileValue(nullptr, "boot", "SCRNSAVE.EXE");
    const std::string systemIni = ProfileValue("SYSTEM.INI", "boot", "SCRNSAVE.EXE");
    ShippedFolder::Parts parts;
    parts.setupInf = c.setupInf;
    ShippedFolder shipped("refused", parts);
    Installer installer(shipped);
    ASSERT_NE(installer.window, nullptr);
    EXPECT_EQ(installer.Caption(), " Quorvane installer [" + c.name + "]");
    EXPECT_EQ(WindowText(installer.Control(CORVESSA_ID_TITLE)), c.name + " screensaver");

    installer.Click(CORVESSA_ID_BTN_START);
    const MessageBox refused = WaitForMessageBox(installer.process.Id(), 10s);
    ASSERT_NE(refused.hwnd, nullptr);
    EXPECT_EQ(refused.caption, "Error");
    EXPECT_EQ(refused.text, c.refusal);
    installer.Screenshot(std::string("refused-") + c.label);
    ASSERT_TRUE(PressButton(refused, "OK"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(refused.hwnd); }, 5s));
    // The click has been handled to its end once the window is back in its
    // message loop; only then can nothing-happened be asserted.
    EXPECT_TRUE(installer.BackInItsMessageLoop()) << "the window stays ready";
    EXPECT_TRUE(IsWindowVisible(installer.window));
    EXPECT_EQ(WaitForMessageBox(installer.process.Id(), 0s).hwnd, nullptr) << "a second box";
    EXPECT_EQ(installer.Progress(), 0);
    EXPECT_FALSE(FileExists(Installed(c.name + ".scr")));
    EXPECT_FALSE(FileExists(Installed(c.name + ".mpf")));
    EXPECT_EQ(RegistryString(HKEY_LOCAL_MACHINE, kUninstall + c.name, "DisplayName"), "");
    EXPECT_EQ(ProfileValue(nullptr, "boot", "SCRNSAVE.EXE"), winIni);
    EXPECT_EQ(ProfileValue("SYSTEM.INI", "boot", "SCRNSAVE.EXE"), systemIni);
    EXPECT_EQ(shipped.Names(),
              (std::vector<std::string>{"Install.txt", "corvessa.exe", "pavonix.exe", "pavonix.mpf", "setup.inf"}));
    installer.Click(CORVESSA_ID_BTN_CANCEL);
    EXPECT_EQ(installer.process.WaitExit(10s), 0);
  }
}

// The self-delete batch of a folder whose name the command interpreter would
// split, or read as an operator, if the batch were started unquoted.
TEST(Installer, CancelRemovesTheInstallerFromAFolderWithCharactersTheInterpreterReads) {
  for (const char* label : {"R&D", "Up^Down", "Setup (2)", "v(2", "a,b", "a;b", "a=b"}) {
    SCOPED_TRACE(label);
    ShippedFolder shipped(label);
    Installer installer(shipped);
    ASSERT_NE(installer.window, nullptr);
    installer.Click(CORVESSA_ID_BTN_CANCEL);
    EXPECT_EQ(installer.process.WaitExit(10s), 0);
    EXPECT_TRUE(shipped.BatchDone()) << "the installer is still there";
    EXPECT_EQ(shipped.Names(), (std::vector<std::string>{"Install.txt", "pavonix.exe", "pavonix.mpf"}));
  }
}

TEST(Installer, AScreensaverInUseStopsTheInstallAndTheWindowStays) {
  RemoveInstalled("Busy Saver", "Busy Saver");
  const std::string target = Installed("Busy Saver.scr");
  WriteFileBytes(target, Bytes{'M', 'Z'});
  // Held open without sharing, as a running screensaver holds its file.
  struct Held {
    HANDLE h;
    ~Held() {
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
  } held{CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)};
  ASSERT_NE(held.h, INVALID_HANDLE_VALUE);

  ShippedFolder::Parts parts;
  parts.setupInf = "Busy Saver.scr\r\n";
  ShippedFolder shipped("busy", parts);
  Installer installer(shipped);
  ASSERT_NE(installer.window, nullptr);
  installer.Click(CORVESSA_ID_BTN_START);
  // Keys pressed while the sequence pauses are dropped: an Enter would
  // otherwise answer the error box before the user has seen it.
  PumpMessages(300ms);
  PressEnter();
  const MessageBox error = WaitForMessageBox(installer.process.Id(), 10s);
  ASSERT_NE(error.hwnd, nullptr);
  EXPECT_EQ(error.caption, "Quorvane Installation") << "the application's error box";
  EXPECT_EQ(error.text, "Cannot create file " + target);
  EXPECT_EQ(installer.Progress(), 10);
  EXPECT_EQ(installer.Log(), (std::vector<std::string>{"Installing Busy Saver screensaver start!!!", "",
                                                       "     Unpacking screensaver...", ""}));
  PumpMessages(500ms);
  EXPECT_TRUE(IsWindow(error.hwnd)) << "the error box went without an answer";
  ASSERT_TRUE(PressButton(error, "OK"));
  PumpMessages(1s);
  EXPECT_TRUE(installer.process.Running());
  EXPECT_TRUE(IsWindowVisible(installer.window));
  EXPECT_EQ(shipped.Names(),
            (std::vector<std::string>{"Install.txt", "corvessa.exe", "pavonix.exe", "pavonix.mpf", "setup.inf"}));
  CloseHandle(held.h);
  held.h = INVALID_HANDLE_VALUE;

  installer.Click(CORVESSA_ID_BTN_CANCEL);
  EXPECT_EQ(installer.process.WaitExit(10s), 0);
  RemoveInstalled("Busy Saver", "Busy Saver");
}

// The way a user makes an installer: mpftool bundle, which takes the engine and
// the installer of its own build; the folder it writes installs, shows and goes.
TEST(Installer, AFolderMadeByMpftoolBundleInstallsAndGoes) {
  const std::string mpftool = ProgramFromEnvironment("MPFTOOL_EXE");
  ASSERT_FALSE(mpftool.empty()) << "MPFTOOL_EXE is not set";
  RemoveInstalled("Bundled Dunes", "Bundled Dunes");
  Folder work("bundle");
  WriteFileBytes(work / "dunes.mpf", SlidePackage());
  const std::string folder = work / "Bundled Dunes installer";
  {
    Process bundle(CommandLine(mpftool, "bundle \"Bundled Dunes\" \"" + (work / "dunes.mpf") + "\" \"" + folder + "\""));
    ASSERT_EQ(bundle.WaitExit(30s), 0) << "mpftool bundle failed";
  }
  EXPECT_EQ(ReadFileBytes(folder + "\\setup.inf"), Bytes({'B', 'u', 'n', 'd', 'l', 'e', 'd', ' ', 'D', 'u', 'n', 'e',
                                                           's', '.', 's', 'c', 'r', '\r', '\n'}));

  Installer installer(folder);
  ASSERT_NE(installer.window, nullptr) << "no installer window";
  EXPECT_EQ(installer.Caption(), " Quorvane installer [Bundled Dunes]");
  EXPECT_NE(WindowText(installer.Control(CORVESSA_ID_MEMO_INSTALL)).find("Bundled Dunes"), std::string::npos)
      << "the default install text names the screensaver";
  installer.Click(CORVESSA_ID_BTN_START);
  const MessageBox done = WaitForMessageBox(installer.process.Id(), 20s);
  ASSERT_NE(done.hwnd, nullptr) << "no completion message";
  EXPECT_EQ(done.text, "Bundled Dunes screensaver installation completed!!!");
  ASSERT_TRUE(PressButton(done, "OK"));
  EXPECT_EQ(installer.process.WaitExit(15s), 0);
  EXPECT_EQ(ReadFileBytes(Installed("Bundled Dunes.mpf")), ReadFileBytes(work / "dunes.mpf"));

  ShowsItsSlideFromSystemIni("bundled-show");
  UninstallsFromItsEntry("Bundled Dunes", "Bundled Dunes");
}

}  // namespace
}  // namespace pavonix::e2e
