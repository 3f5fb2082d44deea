// The real corvessa.exe and pavonix.exe under Wine: the install only for this
// user and the install for everyone, the unattended install (/S) and the quiet
// uninstall (/U /S) of both, bad input, and both kinds side by side.
//
// Wine runs its programs with an administrator's full token whose linked token
// is the limited one; a program started with that linked token sees what an
// administrator's program sees under User Account Control without the prompt
// (LimitedProcess).  Wine's "runas" never elevates: the second instance that
// the installer starts for the part for everyone runs with the caller's own
// token, and Wine lets it write the system folder and HKEY_LOCAL_MACHINE, so
// the handover itself runs here for real.  A declined prompt comes from
// corvessa_declines.exe, the real installer whose prompt is always answered No.
//
// Every uninstall string is started exactly as the registry holds it, by a
// 64-bit program with the program given apart (SystemStart), as the list of
// installed programs starts it.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "installer/main_form_ids.h"
#include "tests/unit/package_support.h"
#include "tests/wine/e2e_support_win32.h"

namespace pavonix::e2e {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

// Relative key of the uninstall entries; it is opened under both HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER, so the two kinds of entry for a name differ only in their root, e.g.
// kUninstall + "Tide Pools" under either root.
const std::string kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// Exit codes the installer must end with on bad input in an unattended run;
// BadInputEndsWithItsCodeWithoutAWindowAndChangesNothing compares each case's code against them.
constexpr int kNoSetupInf = 3, kBadName = 4, kMissingFiles = 5;

// Wraps a path in double quotes so that a command line holding a name with spaces, such as "Tide
// Pools", passes it as one argument; quotes inside the path are not escaped.
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Asks for the folder's current location (SHGFP_TYPE_CURRENT), not its default one, so the result
// matches where the installer and the system look now.
std::string ShellFolder(int csidl) {
  char path[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// Where the installer puts a screensaver of this name, for each kind.
std::string PerUserFolder(const std::string& name) {
  // For example, "Tide Pools" gives the local application data folder followed by
  // \Programs\Pavonix\Tide Pools; the tests expect the per-user install at exactly this place.
  return ShellFolder(CSIDL_LOCAL_APPDATA) + "\\Programs\\Pavonix\\" + name;
}
// The current user's Start-menu programs folder plus the name; the shortcuts are expected here
// only for the install for this user.
std::string StartMenuFolder(const std::string& name) { return ShellFolder(CSIDL_PROGRAMS) + "\\" + name; }

// An empty result means GetShortPathNameA returned 0, for instance for a path that does not exist;
// callers then fall back to the long path.
std::string ShortPath(const std::string& path) {
  char buffer[MAX_PATH] = {};
  return GetShortPathNameA(path.c_str(), buffer, MAX_PATH) == 0 ? std::string() : std::string(buffer);
}

// A shortcut's target and arguments, read back through the shell.
struct Shortcut {
  std::string target;
  std::string arguments;
};
// Loads the .lnk through the shell's IShellLinkA and IPersistFile; any step that fails leaves its
// field empty, so a missing shortcut shows up as an empty target in the comparison. COM is
// initialised and released around each call.
Shortcut ReadShortcut(const std::string& lnk) {
  Shortcut result;
  CoInitialize(nullptr);
  IShellLinkA* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      // Copies each char into a wchar_t without conversion, which keeps the path as it is for the
      // plain ASCII names these tests use.
      std::wstring wide(lnk.begin(), lnk.end());
      if (SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
        char text[MAX_PATH * 2] = {};
        // SLGP_RAWPATH returns the path as stored, without expanding environment strings, so it
        // can be compared with the engine's full path as is.
        if (SUCCEEDED(link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH))) result.target = text;
        char arguments[MAX_PATH] = {};
        if (SUCCEEDED(link->GetArguments(arguments, sizeof arguments))) result.arguments = arguments;
      }
      file->Release();
    }
    link->Release();
  }
  CoUninitialize();
  return result;
}

// The current user's screensaver setting, which holds the path the system starts the screensaver
// by.
std::string DesktopScreensaver() {
  return RegistryString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE");
}

// Depth first: every entry is deleted or descended into before the folder itself is removed.
// Failures are not checked, so a missing folder is no error and a file that cannot be deleted
// leaves its folder in place.
void RemoveFolderTree(const std::string& folder) {
  for (const std::string& name : FolderNames(folder)) {
    const std::string path = folder + "\\" + name;
    if (FolderExists(path)) {
      RemoveFolderTree(path);
    } else {
      DeleteFileA(path.c_str());
    }
  }
  RemoveDirectoryA(folder.c_str());
}

// Nothing of either kind of install of the name is left: for a clean start.
void RemoveBothKinds(const std::string& name) {
  // Clears the system folder files, both uninstall entries and both per-user folders, so a test
  // starts the same way even after an earlier run stopped halfway.
  DeleteFileA((SystemFolder() + "\\" + name + ".scr").c_str());
  DeleteFileA((SystemFolder() + "\\" + name + ".mpf").c_str());
  DeleteKeyTree(HKEY_LOCAL_MACHINE, kUninstall + name);
  DeleteKeyTree(HKEY_CURRENT_USER, kUninstall + name);
  RemoveFolderTree(PerUserFolder(name));
  RemoveFolderTree(StartMenuFolder(name));
}

// A valid package with interval 30 and a single 64 by 48 JPEG slide, built by the unit tests'
// package helpers.
Bytes SlidePackage() {
  test::PackagePlan plan;
  plan.header.SetInterval(30);
  test::JpegPlan jpeg;
  jpeg.width = 64;
  jpeg.height = 48;
  plan.slides.push_back(test::MakeJpeg(jpeg));
  return test::MakePackage(plan);
}

// An installer folder as it is shipped.  A large package makes the copy take a
// while, so that an unattended run can be watched while it works.
struct Shipped {
  // Lays out corvessa.exe, pavonix.exe, pavonix.mpf, setup.inf and Install.txt in a new test
  // folder. The installer argument lets a test swap in corvessa_declines.exe; the default
  // arguments are evaluated afresh for each construction.
  explicit Shipped(const std::string& name, const std::string& label = "kinds", Bytes packageBytes = SlidePackage(),
                   const std::string& installer = ProgramFromEnvironment("CORVESSA_EXE"))
      : folder(label), package(std::move(packageBytes)) {
    CopyFileOrFail(installer, folder / "corvessa.exe");
    CopyFileOrFail(ProgramFromEnvironment("PAVONIX_EXE"), folder / "pavonix.exe");
    WriteFileBytes(folder / "pavonix.mpf", package);
    // setup.inf holds one line with the screensaver's file name, e.g. "Tide Pools.scr\r\n"; the
    // install for everyone is expected to leave only Install.txt in this folder.
    const std::string inf = name + ".scr\r\n";
    WriteFileBytes(folder / "setup.inf", Bytes(inf.begin(), inf.end()));
    WriteFileBytes(folder / "Install.txt", Bytes{'H', 'i', '\r', '\n'});
  }
  // The quoted installer path, ready to have switches appended.
  std::string Corvessa() const { return Quoted(folder / "corvessa.exe"); }
  std::vector<std::string> Names() const { return FolderNames(folder.Path()); }

  Folder folder;
  Bytes package;
};

// Pads the valid package with filler up to 48 << 20 = 50,331,648 bytes, so copying it takes long
// enough for WatchWindowsUntilExit to sample the installer several times.
Bytes LargePackage() {
  Bytes bytes = SlidePackage();
  bytes.resize(48 << 20, 0x5A);
  return bytes;
}

// The windows a process shows while it runs: sampled until it ends.  Windows
// that Wine keeps hidden for every GUI thread are no matter; a visible window or
// one of the installer's and the engine's own classes is.
struct WindowWatch {
  // Number of polling rounds made while the process was running.
  int samples = 0;
  std::set<std::string> seen;  // class names
};
// A template so that it takes both Process and LimitedProcess, which share Running, Id and
// WaitExit. It polls about every 2 ms for at most 120 s and records the class of each window that
// is visible or belongs to the listed classes even when hidden.
template <typename P>
WindowWatch WatchWindowsUntilExit(P& process, int& exitCode) {
  // "#32770" is the class of standard dialogs, message boxes included, so a hidden or shown
  // message box counts too.
  static const std::set<std::string> ours{CORVESSA_MAIN_FORM_CLASS, CORVESSA_APPLICATION_CLASS, "#32770",
                                          "PavonixFullScreen"};
  WindowWatch watch;
  const auto until = std::chrono::steady_clock::now() + 120s;
  while (process.Running() && std::chrono::steady_clock::now() < until) {
    for (const HWND w : WindowsOf(process.Id())) {
      const std::string cls = ClassOf(w);
      if (IsWindowVisible(w) || ours.count(cls)) watch.seen.insert(cls);
    }
    ++watch.samples;
    Sleep(2);
  }
  // After the loop ends, whether the process ended or 120 s passed, the exit code is collected
  // with up to 10 s more.
  exitCode = process.WaitExit(10s);
  return watch;
}

// The entry's QuietUninstallString, started as the list of installed programs
// starts it, watched for windows; true once it ended with 0 and showed none.
::testing::AssertionResult QuietlyUninstalled(HKEY root, const std::string& name) {
  const std::string quiet = RegistryString(root, kUninstall + name, "QuietUninstallString");
  // An empty string stands for a missing value, so the check fails before anything is started.
  if (quiet.empty()) return ::testing::AssertionFailure() << "no QuietUninstallString";
  std::printf("[ value ] QuietUninstallString=%s\n", quiet.c_str());
  // SystemStart runs the string as the list of installed programs runs it, which is the path under
  // test.
  SystemStart engine(quiet);
  if (engine.StartError() != 0) return ::testing::AssertionFailure() << "cannot start " << quiet;
  std::set<std::string> seen;
  int code = -1;
  // WaitUntil's own result is not used: a code of -1 from WaitExit(0ms) is taken as still running,
  // so a process that outlives the 30 s keeps -1 and fails the check below.
  WaitUntil(
      [&] {
        for (const HWND w : WindowsOf(engine.Id())) {
          if (IsWindowVisible(w)) seen.insert(ClassOf(w));
        }
        code = engine.WaitExit(0ms);
        return code != -1;
      },
      30s);
  // The exit code is judged first; of several visible windows only the first class in the set's
  // sorted order is reported.
  if (code != 0) return ::testing::AssertionFailure() << quiet << " ended with " << code;
  if (!seen.empty()) return ::testing::AssertionFailure() << quiet << " showed a window of class " << *seen.begin();
  return ::testing::AssertionSuccess();
}

// With asInvoker the installer window opens without a prompt, and only the part for everyone asks
// for rights later.
TEST(InstallerManifest, TheInstallerRunsAsTheUserWhoStartsIt) {
  // No prompt before the window: only the part for everyone asks for rights.
  const std::string manifest = ManifestOf(ProgramFromEnvironment("CORVESSA_EXE"));
  ASSERT_FALSE(manifest.empty()) << "no manifest";
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos)
      << manifest;
}

// ---- Only for me, in the window, with a limited token ----------------------------

TEST(InstallOnlyForMe, WithALimitedTokenPutsFilesEntryAndShortcutsInTheUsersPlacesAndItsEntryRemovesThem) {
  const std::string name = "Tide Pools";
  RemoveBothKinds(name);
  // The [boot] SCRNSAVE.EXE value of win.ini as it stands before the install.
  const std::string winIniBefore = [] {
    char value[512] = {};
    GetProfileStringA("boot", "SCRNSAVE.EXE", "", value, sizeof value);
    return std::string(value);
  }();
  Shipped shipped(name);
  // /CURRENTUSER selects the install for this user; the limited token shows that this kind needs
  // no rights.
  LimitedProcess installer(shipped.Corvessa() + " /CURRENTUSER");
  ASSERT_TRUE(installer.Limited()) << "no limited token";
  const HWND window = WaitForWindow(installer.Id(), CORVESSA_MAIN_FORM_CLASS, 10s);
  ASSERT_NE(window, nullptr) << "no installer window";
  // Posted, not sent, so the test thread is not blocked while the click handler runs the install
  // and then waits in its modal completion box.
  PostMessageA(GetDlgItem(window, CORVESSA_ID_BTN_START), BM_CLICK, 0, 0);
  const MessageBox done = WaitForMessageBox(installer.Id(), 20s);
  ASSERT_NE(done.hwnd, nullptr) << "no completion message";
  EXPECT_EQ(done.text, name + " screensaver installation completed!!!");
  // Checked while the completion box is still open, so any second instance would have been started
  // by now.
  EXPECT_TRUE(ChildrenOf(installer.Id()).empty()) << "an install for this user starts no second instance";
  ASSERT_TRUE(PressButton(done, "OK"));
  EXPECT_EQ(installer.WaitExit(15s), 0);

  // The files, beside nothing of the system's.
  const std::string folder = PerUserFolder(name);
  const std::string engine = folder + "\\" + name + ".scr";
  // Exactly these two entries, in the order FolderNames reports them; any extra file in the folder
  // fails the comparison.
  EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{name + ".mpf", name + ".scr"}));
  EXPECT_EQ(ReadFileBytes(engine), ReadFileBytes(ProgramFromEnvironment("PAVONIX_EXE")));
  EXPECT_EQ(ReadFileBytes(folder + "\\" + name + ".mpf"), shipped.package);
  EXPECT_FALSE(FileExists(SystemFolder() + "\\" + name + ".scr"));
  // The entry under HKEY_CURRENT_USER only.
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstall + name));
  EXPECT_EQ(RegistryString(HKEY_CURRENT_USER, kUninstall + name, "DisplayName"), name + " Screensaver");
  // The entry holds the quoted engine path followed by /U, and the quiet string adds /S, e.g.
  // "...\\Tide Pools.scr" /U /S.
  EXPECT_EQ(RegistryString(HKEY_CURRENT_USER, kUninstall + name, "UninstallString"), Quoted(engine) + " /U");
  EXPECT_EQ(RegistryString(HKEY_CURRENT_USER, kUninstall + name, "QuietUninstallString"), Quoted(engine) + " /U /S");
  // The three shortcuts, each to the engine.
  const std::string menu = StartMenuFolder(name);
  // The three shortcuts, each expected to point at the installed engine with its own switch.
  EXPECT_EQ(FolderNames(menu), (std::vector<std::string>{"Tide Pools settings.lnk", "Uninstall Tide Pools.lnk",
                                                     "Use Tide Pools as my screensaver.lnk"}));
  const struct {
    std::string lnk, arguments;
  } links[] = {{"Use Tide Pools as my screensaver.lnk", "/pavonix:make-current"},
               {"Tide Pools settings.lnk", "/c"},
               {"Uninstall Tide Pools.lnk", "/U"}};
  for (const auto& l : links) {
    const Shortcut s = ReadShortcut(menu + "\\" + l.lnk);
    EXPECT_EQ(s.target, engine) << l.lnk;
    EXPECT_EQ(s.arguments, l.arguments) << l.lnk;
  }
  // The current screensaver of this user, by the path the system starts it by.
  const std::string startPath = ShortPath(engine).empty() ? engine : ShortPath(engine);
  EXPECT_EQ(DesktopScreensaver(), startPath);
  std::printf("[ value ] Control Panel\\Desktop SCRNSAVE.EXE=%s\n", DesktopScreensaver().c_str());
  EXPECT_NE(winIniBefore, name + ".scr");

  // Its entry, started as written, asks, removes everything and says so.
  const std::string uninstall = RegistryString(HKEY_CURRENT_USER, kUninstall + name, "UninstallString");
  // Started exactly as the registry holds it, with no parsing by the test.
  SystemStart remover(uninstall);
  ASSERT_EQ(remover.StartError(), 0u) << uninstall;
  const MessageBox question = WaitForMessageBox(remover.Id(), 10s);
  ASSERT_NE(question.hwnd, nullptr) << "no question";
  EXPECT_EQ(question.text, "Are you sure you want to remove the " + name + " Screensaver?");
  ASSERT_TRUE(PressButton(question, "&Yes"));
  // Waits for the question to close first, so the next search cannot return the same box again.
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question.hwnd); }, 5s));
  const MessageBox removed = WaitForMessageBox(remover.Id(), 10s);
  ASSERT_NE(removed.hwnd, nullptr);
  EXPECT_EQ(removed.text, name + " Screensaver remove completed!!!");
  ASSERT_TRUE(PressButton(removed, "OK"));
  EXPECT_EQ(remover.WaitExit(10s), 0);
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kUninstall + name));
  EXPECT_FALSE(FolderExists(menu)) << "the Start-menu folder is still there";
  // Polled, because the install folder is expected to be gone only some time after the remover has
  // exited.
  EXPECT_TRUE(WaitUntil([&] { return !FolderExists(folder); }, 30s)) << "the install folder is still there";
}

TEST(InstallOnlyForMe, TheUseAsMyScreensaverShortcutMakesItCurrent) {
  Folder folder("make current");
  const Saver saver = PlaceSaver(folder, "Sand Dunes", SlidePackage());
  // A different earlier value, so that the checks prove the switch wrote the setting rather than
  // found it already there.
  SetRegistryString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", "C:\\elsewhere\\other.scr");
  Process engine(Quoted(saver.scr) + " /pavonix:make-current");
  EXPECT_EQ(engine.WaitExit(10s), 0);
  const std::string startPath = ShortPath(saver.scr).empty() ? saver.scr : ShortPath(saver.scr);
  EXPECT_EQ(DesktopScreensaver(), startPath);
  char ini[512] = {};
  // Besides the registry, the same short path is expected in the [boot] section of SYSTEM.INI.
  GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", ini, sizeof ini, "SYSTEM.INI");
  EXPECT_EQ(std::string(ini), startPath);
}

// ---- For everyone, from a process without administrator rights -------------------

TEST(InstallForEveryone, FromALimitedProcessTheSecondInstanceCopiesAndThisUserGetsTheScreensaver) {
  const std::string name = "Harbour Lights";
  RemoveBothKinds(name);
  // Removed first, so that the later comparison proves the install made it current.
  DeleteRegistryValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE");
  // The large package keeps the second instance alive long enough to be seen.
  Shipped shipped(name, "everyone", LargePackage());
  LimitedProcess installer(shipped.Corvessa());
  ASSERT_TRUE(installer.Limited()) << "no limited token";
  const HWND window = WaitForWindow(installer.Id(), CORVESSA_MAIN_FORM_CLASS, 10s);
  ASSERT_NE(window, nullptr) << "no installer window";
  PostMessageA(GetDlgItem(window, CORVESSA_ID_BTN_START), BM_CLICK, 0, 0);
  // The second instance, started with "runas", while this one waits for it.
  std::set<DWORD> instances;
  MessageBox done;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const DWORD child : ChildrenOf(installer.Id())) instances.insert(child);
        // A timeout of 0 ms makes this a single look, so each round also goes on collecting child
        // processes.
        done = WaitForMessageBox(installer.Id(), 0ms);
        return done.hwnd != nullptr;
      },
      60s))
      << "no completion message";
  EXPECT_EQ(done.text, name + " screensaver installation completed!!!");
  EXPECT_EQ(instances.size(), 1u) << "the second instances started";
  ASSERT_TRUE(PressButton(done, "OK"));
  EXPECT_EQ(installer.WaitExit(15s), 0);

  const std::string engine = SystemFolder() + "\\" + name + ".scr";
  EXPECT_EQ(ReadFileBytes(engine), ReadFileBytes(ProgramFromEnvironment("PAVONIX_EXE")));
  EXPECT_EQ(RegistryString(HKEY_LOCAL_MACHINE, kUninstall + name, "DisplayName"), name + " Screensaver");
  EXPECT_FALSE(RegistryString(HKEY_LOCAL_MACHINE, kUninstall + name, "QuietUninstallString").empty());
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kUninstall + name));
  EXPECT_FALSE(FolderExists(StartMenuFolder(name))) << "no shortcuts for an install for everyone";
  const std::string shortPath = ShortPath(engine);
  // The expected value keeps the file part of the short path, backslash included, and puts the
  // 64-bit programs' view of the system folder in front of it.
  EXPECT_EQ(DesktopScreensaver(), SystemFolderOf64BitPrograms() + shortPath.substr(shortPath.find_last_of('\\')))
      << "made current for this user, where 64-bit programs find it";
  // After an install for everyone from the window, the installer folder is expected to keep only
  // Install.txt.
  EXPECT_TRUE(WaitUntil([&] { return shipped.Names() == std::vector<std::string>{"Install.txt"}; }, 30s))
      << "the installer folder empties as before";
  EXPECT_TRUE(QuietlyUninstalled(HKEY_LOCAL_MACHINE, name));
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstall + name));
  EXPECT_TRUE(WaitUntil([&] { return !FileExists(engine); }, 30s));
}

TEST(InstallForEveryone, ADeclinedPromptSaysSoAndChangesNothingAndOnlyForMeThenInstalls) {
  const std::string name = "Quiet Cove";
  RemoveBothKinds(name);
  // A known earlier value, so the checks after declining prove that the screensaver setting was
  // left alone.
  SetRegistryString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", "C:\\before.scr");
  // corvessa_declines.exe is the real installer whose prompt is always answered No.
  Shipped shipped(name, "declined", SlidePackage(), ProgramFromEnvironment("CORVESSA_DECLINES_EXE"));
  const std::vector<std::string> namesBefore = shipped.Names();
  LimitedProcess installer(shipped.Corvessa());
  ASSERT_TRUE(installer.Limited());
  const HWND window = WaitForWindow(installer.Id(), CORVESSA_MAIN_FORM_CLASS, 10s);
  ASSERT_NE(window, nullptr);
  // An administrator's installer without the rights starts at the install for
  // everyone, which will ask for them.
  EXPECT_EQ(SendMessageA(GetDlgItem(window, CORVESSA_ID_FOR_EVERYONE), BM_GETCHECK, 0, 0), BST_CHECKED);
  const std::string dir = ProgramFromEnvironment("E2E_SCREENSHOT_DIR");
  // Screenshots are taken only when E2E_SCREENSHOT_DIR is set and the window has handled the
  // posted marker, i.e. is drawn.
  if (!dir.empty() && PostedMessagesHandled(window, 10s)) {
    SaveBitmap(CaptureScreen(), dir + "\\installer-limited-ready.bmp");
  }
  PostMessageA(GetDlgItem(window, CORVESSA_ID_BTN_START), BM_CLICK, 0, 0);
  const MessageBox box = WaitForMessageBox(installer.Id(), 10s);
  ASSERT_NE(box.hwnd, nullptr) << "no message";
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.text,
            "Installing for everyone on this PC needs administrator rights, and they were not given. Nothing was "
            "installed.\r\n\r\nChoose \"Only for me\" to install the screensaver for yourself without them.");
  if (!dir.empty() && PostedMessagesHandled(box.hwnd, 5s)) {
    PumpMessages(200ms);  // drawn again after the marker
    SaveBitmap(CaptureScreen(), dir + "\\installer-declined.bmp");
  }
  ASSERT_TRUE(PressButton(box, "OK"));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box.hwnd); }, 5s));
  // The installer must have left the error box and be pumping its window's messages again, ready
  // for a second try.
  EXPECT_TRUE(PostedMessagesHandled(window, 10s)) << "the window is not back in its message loop";
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(installer.Running());
  // Declining must leave the installer folder, the system folder, HKEY_LOCAL_MACHINE, the per-user
  // folder and the screensaver setting as they were.
  EXPECT_EQ(shipped.Names(), namesBefore);
  EXPECT_FALSE(FileExists(SystemFolder() + "\\" + name + ".scr"));
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstall + name));
  EXPECT_FALSE(FolderExists(PerUserFolder(name)));
  EXPECT_EQ(DesktopScreensaver(), "C:\\before.scr");

  // Back in the window, the install for this user needs no rights and works.
  PostMessageA(GetDlgItem(window, CORVESSA_ID_ONLY_FOR_ME), BM_CLICK, 0, 0);
  PostMessageA(GetDlgItem(window, CORVESSA_ID_BTN_START), BM_CLICK, 0, 0);
  const MessageBox done = WaitForMessageBox(installer.Id(), 20s);
  ASSERT_NE(done.hwnd, nullptr) << "no completion message";
  EXPECT_EQ(done.text, name + " screensaver installation completed!!!");
  ASSERT_TRUE(PressButton(done, "OK"));
  EXPECT_EQ(installer.WaitExit(15s), 0);
  EXPECT_TRUE(FileExists(PerUserFolder(name) + "\\" + name + ".scr"));
  EXPECT_FALSE(FileExists(SystemFolder() + "\\" + name + ".scr"));
  EXPECT_TRUE(QuietlyUninstalled(HKEY_CURRENT_USER, name));
}

// ---- Unattended --------------------------------------------------------------------

TEST(SilentInstall, BothKindsInstallWithoutAnyWindowAndTheirQuietUninstallsRemoveEverything) {
  struct Kind {
    const char* label;
    const char* switches;
    bool limited;
    bool perUser;
  };
  // The per-user kind runs with the limited token; the install for everyone runs with the full
  // token, where it is the default without a switch.
  const Kind kinds[] = {
      {"only for me, limited token", "/S /CURRENTUSER", true, true},
      {"for everyone, full token (the default there)", "/S", false, false},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.label);
    const std::string name = "Silent Reef";
    RemoveBothKinds(name);
    // The large package keeps each run alive long enough for at least three samples.
    Shipped shipped(name, "silent", LargePackage());
    const std::vector<std::string> namesBefore = shipped.Names();
    int code = -1;
    WindowWatch watch;
    // Two branches because the two process types differ; both go through the same
    // WatchWindowsUntilExit template.
    if (k.limited) {
      LimitedProcess installer(shipped.Corvessa() + " " + k.switches);
      ASSERT_TRUE(installer.Limited());
      watch = WatchWindowsUntilExit(installer, code);
    } else {
      Process installer(shipped.Corvessa() + " " + k.switches);
      watch = WatchWindowsUntilExit(installer, code);
    }
    std::printf("[ figure ] %s: %d samples of its windows while it ran\n", k.label, watch.samples);
    EXPECT_EQ(code, 0);
    // At least three samples show that the watch really ran while the installer was alive, so an
    // empty set of windows means something.
    EXPECT_GE(watch.samples, 3) << "ended before it could be watched";
    // The streamed message is only evaluated when the check fails, so *seen.begin() is only read
    // from a non-empty set.
    EXPECT_TRUE(watch.seen.empty()) << "a window of class " << *watch.seen.begin();

    const std::string folder = k.perUser ? PerUserFolder(name) : SystemFolder();
    const std::string engine = folder + "\\" + name + ".scr";
    const HKEY root = k.perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    EXPECT_EQ(ReadFileBytes(engine), ReadFileBytes(ProgramFromEnvironment("PAVONIX_EXE")));
    // The package is compared by size only.
    EXPECT_EQ(ReadFileBytes(folder + "\\" + name + ".mpf").size(), shipped.package.size());
    EXPECT_EQ(RegistryString(root, kUninstall + name, "DisplayName"), name + " Screensaver");
    EXPECT_FALSE(RegistryKeyExists(k.perUser ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kUninstall + name));
    // Shortcuts are expected only for the install for this user.
    EXPECT_EQ(FolderExists(StartMenuFolder(name)), k.perUser);
    const std::string shortPath = ShortPath(engine).empty() ? engine : ShortPath(engine);
    EXPECT_EQ(DesktopScreensaver(), k.perUser ? shortPath
                                              : SystemFolderOf64BitPrograms() +
                                                    shortPath.substr(shortPath.find_last_of('\\')))
        << "made current";
    // Unlike the install for everyone from the window, an unattended install leaves the installer
    // folder as it was.
    EXPECT_EQ(shipped.Names(), namesBefore) << "the installer folder stays as it was";

    EXPECT_TRUE(QuietlyUninstalled(root, name));
    EXPECT_FALSE(RegistryKeyExists(root, kUninstall + name));
    EXPECT_FALSE(FileExists(folder + "\\" + name + ".mpf"));
    EXPECT_FALSE(FolderExists(StartMenuFolder(name)));
    EXPECT_TRUE(WaitUntil([&] { return !FileExists(engine); }, 30s)) << "the engine is still there";
    // Only the per-user folder is expected to vanish; the system folder stays.
    if (k.perUser) EXPECT_TRUE(WaitUntil([&] { return !FolderExists(folder); }, 30s)) << "the folder stays";
  }
}

TEST(SilentInstall, BadInputEndsWithItsCodeWithoutAWindowAndChangesNothing) {
  struct Case {
    const char* label;
    std::string setupInf;  // empty: none
    bool package;
    int code;
  };
  // "abc\r\n" names no .scr file, "Reef 1.5.scr" has a dot in its name, and the last case keeps a
  // valid setup.inf but removes pavonix.mpf.
  const Case cases[] = {
      {"no setup.inf", "", true, kNoSetupInf},
      {"a broken setup.inf that names nothing", "abc\r\n", true, kBadName},
      {"a name with a dot", "Reef 1.5.scr\r\n", true, kBadName},
      {"a folder missing the package", "Lost Reef.scr\r\n", false, kMissingFiles},
  };
  for (const Case& c : cases) {
    // Each bad input is tried for both kinds, so the installer must reject it before the kind
    // makes any difference.
    for (const char* kind : {"/CURRENTUSER", "/ALLUSERS"}) {
      SCOPED_TRACE(std::string(c.label) + " " + kind);
      // Cleans every name a case could install under, so the checks below see only what this run
      // did.
      RemoveBothKinds("Lost Reef");
      RemoveBothKinds("Reef 1");
      RemoveBothKinds("Reef 1.5");
      Shipped shipped("Lost Reef", "bad");
      // Shipped always writes a valid setup.inf, so it is removed here and replaced only when the
      // case brings its own.
      DeleteFileA((shipped.folder / "setup.inf").c_str());
      if (!c.setupInf.empty()) WriteFileBytes(shipped.folder / "setup.inf", Bytes(c.setupInf.begin(), c.setupInf.end()));
      if (!c.package) DeleteFileA((shipped.folder / "pavonix.mpf").c_str());
      const std::vector<std::string> namesBefore = shipped.Names();
      const std::string desktopBefore = DesktopScreensaver();
      Process installer(shipped.Corvessa() + " /S " + kind);
      int code = -1;
      const WindowWatch watch = WatchWindowsUntilExit(installer, code);
      EXPECT_EQ(code, c.code);
      EXPECT_TRUE(watch.seen.empty()) << "a window of class " << *watch.seen.begin();
      EXPECT_EQ(shipped.Names(), namesBefore) << "nothing deleted";
      // None of the three possible names may show up in either place or under either registry
      // root.
      for (const char* name : {"Lost Reef", "Reef 1", "Reef 1.5"}) {
        EXPECT_FALSE(FileExists(SystemFolder() + "\\" + name + ".scr")) << name;
        EXPECT_FALSE(FolderExists(PerUserFolder(name))) << name;
        EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstall + name)) << name;
        EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kUninstall + name)) << name;
      }
      EXPECT_EQ(DesktopScreensaver(), desktopBefore);
    }
  }
}

TEST(SilentInstall, APerUserFolderWithOtherFilesKeepsThemAndOnlyOurTwoAreReplaced) {
  const std::string name = "Crowded Reef";
  RemoveBothKinds(name);
  const std::string folder = PerUserFolder(name);
  // Requires ERROR_SUCCESS, so the folder must be newly created, which RemoveBothKinds above makes
  // possible.
  ASSERT_EQ(SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr), ERROR_SUCCESS);
  WriteFileBytes(folder + "\\notes.txt", Bytes{'m', 'i', 'n', 'e'});
  WriteFileBytes(folder + "\\" + name + ".scr", Bytes{'o', 'l', 'd'});
  WriteFileBytes(folder + "\\" + name + ".mpf", Bytes{'o', 'l', 'd'});
  Shipped shipped(name, "crowded");
  LimitedProcess installer(shipped.Corvessa() + " /S /CURRENTUSER");
  EXPECT_EQ(installer.WaitExit(60s), 0);
  // The user's notes.txt stays beside the two replaced files.
  EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{name + ".mpf", name + ".scr", "notes.txt"}));
  EXPECT_EQ(ReadFileBytes(folder + "\\notes.txt"), (Bytes{'m', 'i', 'n', 'e'}));
  EXPECT_EQ(ReadFileBytes(folder + "\\" + name + ".scr"), ReadFileBytes(ProgramFromEnvironment("PAVONIX_EXE")));
  EXPECT_EQ(ReadFileBytes(folder + "\\" + name + ".mpf"), shipped.package);

  // Its removal leaves the user's file and so the folder.
  EXPECT_TRUE(QuietlyUninstalled(HKEY_CURRENT_USER, name));
  // The uninstall removes only its two files, so the folder stays because of notes.txt; a failure
  // reports how many entries remain.
  EXPECT_TRUE(WaitUntil([&] { return FolderNames(folder) == std::vector<std::string>{"notes.txt"}; }, 30s))
      << "left: " << FolderNames(folder).size() << " files";
  // Removes notes.txt and the folder, so later runs start without them.
  RemoveBothKinds(name);
}

TEST(SilentInstall, BothKindsSideBySideEachUninstallRemovesOnlyItsOwn) {
  const std::string name = "Twin Bays";
  RemoveBothKinds(name);
  {
    Shipped shipped(name, "twin all");
    Process installer(shipped.Corvessa() + " /S /ALLUSERS");
    ASSERT_EQ(installer.WaitExit(60s), 0);
  }
  {
    Shipped shipped(name, "twin me");
    // The second install of the same name goes to this user's places, with the limited token.
    LimitedProcess installer(shipped.Corvessa() + " /S /CURRENTUSER");
    ASSERT_EQ(installer.WaitExit(60s), 0);
  }
  const std::string everyone = SystemFolder() + "\\" + name + ".scr";
  const std::string mine = PerUserFolder(name) + "\\" + name + ".scr";
  ASSERT_TRUE(FileExists(everyone));
  ASSERT_TRUE(FileExists(mine));

  // The per-user uninstall runs first, and the checks that follow prove that the install for
  // everyone was left untouched.
  EXPECT_TRUE(QuietlyUninstalled(HKEY_CURRENT_USER, name));
  EXPECT_TRUE(WaitUntil([&] { return !FileExists(mine); }, 30s));
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kUninstall + name));
  EXPECT_FALSE(FolderExists(StartMenuFolder(name)));
  EXPECT_TRUE(FileExists(everyone)) << "the install for everyone stays";
  EXPECT_TRUE(FileExists(SystemFolder() + "\\" + name + ".mpf"));
  EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstall + name));

  // Then the entry for everyone removes its own engine and entry.
  EXPECT_TRUE(QuietlyUninstalled(HKEY_LOCAL_MACHINE, name));
  EXPECT_TRUE(WaitUntil([&] { return !FileExists(everyone); }, 30s));
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstall + name));
}

}  // namespace
}  // namespace pavonix::e2e
