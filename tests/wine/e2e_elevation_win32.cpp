// The real pavonix.exe under User Account Control, as far as Wine can show it.
//
// Wine has no prompt: its programs run with an administrator's full token, and
// "runas" starts a program with the caller's own token.  But Wine keeps the
// limited token that an administrator's programs get under User Account Control
// linked to the full one, so a program started with it sees what such a program
// sees on Windows: TokenElevation says it lacks the rights.  A package made
// immutable (chattr +i) refuses it writing with "access denied", as the system
// folder does.  What the prompt decides (accepted, declined) is proved by the
// unit tests against fakes; here the engine runs its real paths: the restart
// with "runas", the handover, the shield, and the elevated write itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/settings/saver_config_ids.h"
#include "tests/unit/package_support.h"
#include "tests/wine/e2e_support_win32.h"

namespace pavonix::e2e {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
namespace id = config_ids;


Bytes Package() {
  test::PackagePlan plan;
  plan.header.SetInterval(12);
  plan.header.SetRandomOrder(1);
  plan.header.SetSoundOff(0);
  plan.header.SetEffectMask("10110111");
  for (size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 10u, 11u, 15u, 16u, 17u, 18u, 152u, 153u}) {
    plan.header.bytes[i] = static_cast<uint8_t>(0xA0 + i);
  }
  test::JpegPlan jpeg;
  plan.slides.push_back(test::MakeJpeg(jpeg));
  return test::MakePackage(plan);
}

// Every byte but RandomOrder (13-14), Interval (19-20) and SoundOff (154) as before.
::testing::AssertionResult OnlySettingsChanged(const Bytes& before, const Bytes& after) {
  if (after.size() != before.size()) return ::testing::AssertionFailure() << "the length changed";
  for (size_t i = 0; i < after.size(); ++i) {
    const bool setting = i == 13 || i == 14 || i == 19 || i == 20 || i == 154;
    if (!setting && after[i] != before[i]) return ::testing::AssertionFailure() << "byte " << i << " changed";
  }
  return ::testing::AssertionSuccess();
}


std::string ScreenshotDir() { return ProgramFromEnvironment("E2E_SCREENSHOT_DIR"); }

// ---- The engine's manifest ---------------------------------------------------------

TEST(Elevation, TheEngineAsksForNoRightsToStart) {
  // A declared level keeps the 32-bit engine from being redirected into a
  // per-user copy of the system folder, and "asInvoker" starts the show, the
  // preview and the settings without a prompt.
  const std::string manifest = ManifestOf(ProgramFromEnvironment("PAVONIX_EXE"));
  ASSERT_FALSE(manifest.empty()) << "no manifest";
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos)
      << manifest;
}

// ---- The elevated settings write, started as the settings dialog starts it --------

TEST(ElevatedWrite, WritesTheThreeSettingsOfItsOwnPackageAndShowsNothing) {
  Folder folder("elevated write");
  const Saver saver = PlaceSaver(folder, "Orange Show", Package());
  const Bytes before = ReadFileBytes(saver.mpf);
  Process engine(Quoted(saver.scr) + " /pavonix:write-settings " + Quoted(saver.mpf) + " 300 0 1");
  EXPECT_EQ(engine.WaitExit(10s), 0);
  const Bytes after = ReadFileBytes(saver.mpf);
  EXPECT_TRUE(OnlySettingsChanged(before, after));
  EXPECT_EQ(after[13], 0);
  EXPECT_EQ(after[14], 0);
  EXPECT_EQ(after[19], 0x2C);
  EXPECT_EQ(after[20], 0x01);
  EXPECT_EQ(after[154], 1);
}

TEST(ElevatedWrite, AnythingButAnExactHandoverForItsOwnPackageChangesNothing) {
  Folder folder("elevated refuse");
  const Saver saver = PlaceSaver(folder, "Orange Show", Package());
  const Saver other = PlaceSaver(folder, "Other", Package());
  const Bytes before = ReadFileBytes(saver.mpf);
  const Bytes otherBefore = ReadFileBytes(other.mpf);
  struct Case {
    const char* label;
    std::string arguments;
    int exitCode;
  };
  const Case cases[] = {
      {"another engine's package", "/pavonix:write-settings " + Quoted(other.mpf) + " 300 0 1", 3},
      {"a value that is no plain number", "/pavonix:write-settings " + Quoted(saver.mpf) + " $12C 0 1", 3},
      {"one argument more", "/pavonix:write-settings " + Quoted(saver.mpf) + " 300 0 1 1", 3},
      // Near misses keep their usual mode: a preview without a window, which
      // starts nothing.
      {"other case", "/PAVONIX:WRITE-SETTINGS " + Quoted(saver.mpf) + " 300 0 1", 0},
      {"a longer switch", "/pavonix:write-settingsX " + Quoted(saver.mpf) + " 300 0 1", 0},
  };
  for (const Case& c : cases) {
    Process engine(Quoted(saver.scr) + " " + c.arguments);
    EXPECT_EQ(engine.WaitExit(10s), c.exitCode) << c.label;
    for (const HWND window : WindowsOf(engine.Id())) EXPECT_FALSE(IsWindowVisible(window)) << c.label;
  }
  EXPECT_EQ(ReadFileBytes(saver.mpf), before);
  EXPECT_EQ(ReadFileBytes(other.mpf), otherBefore);
}

TEST(ElevatedWrite, APackageItCannotWriteEndsItWithOneAndUnchanged) {
  Folder folder("elevated immutable");
  const Saver saver = PlaceSaver(folder, "Orange Show", Package());
  const Bytes before = ReadFileBytes(saver.mpf);
  ImmutableFile locked(saver.mpf);
  ASSERT_TRUE(locked.Ok()) << "cannot make the package immutable";
  Process engine(Quoted(saver.scr) + " /pavonix:write-settings " + Quoted(saver.mpf) + " 300 0 1");
  EXPECT_EQ(engine.WaitExit(10s), 1);
  EXPECT_EQ(ReadFileBytes(saver.mpf), before);
}

// ---- The settings dialog of a process without administrator rights ---------------

struct LimitedDialog {
  explicit LimitedDialog(const Saver& saver) : process(Quoted(saver.scr) + " /c") {
    window = WaitForWindow(process.Id(), id::kWindowClass, 10s);
    PumpMessages(300ms);  // drawn
  }
  HWND Control(int controlId) const { return DescendantWithId(window, controlId); }
  bool Enabled(int controlId) const { return IsWindowEnabled(Control(controlId)) != FALSE; }
  void Click(int controlId) const { PostMessageA(Control(controlId), BM_CLICK, 0, 0); }
  void Type(const std::string& text) const {
    SendMessageTimeoutA(Control(id::EDInterval), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                        SMTO_ABORTIFHUNG, 2000, nullptr);
  }
  bool Closed() { return process.WaitExit(5s) == 0; }

  LimitedProcess process;
  HWND window = nullptr;
};

// Whether a button shows something at its left end, where the shield goes: the
// skin fills its face with a gradient from top to bottom, so a strip there and
// one at the right end look alike unless something is drawn on one of them.
// The captions are centred and reach neither strip.
bool MarkedAtItsLeft(const Bitmap& screen, HWND button) {
  RECT r{};
  GetWindowRect(button, &r);
  const int width = (r.bottom - r.top) / 2;
  for (int y = r.top + 4; y < r.bottom - 4; ++y) {
    for (int i = 0; i < width; ++i) {
      if (!(screen.Pixel(r.left + 4 + i, y) == screen.Pixel(r.right - 4 - width + i, y))) return true;
    }
  }
  return false;
}

struct Shields {
  bool ok;
  bool cancel;
  bool apply;
};
Shields ShieldsOf(HWND dialog) {
  const Bitmap screen = CaptureScreen();
  return {MarkedAtItsLeft(screen, DescendantWithId(dialog, id::OKBtn)),
          MarkedAtItsLeft(screen, DescendantWithId(dialog, id::CancelBtn)),
          MarkedAtItsLeft(screen, DescendantWithId(dialog, id::ApplyBtn))};
}

TEST(SettingsWithoutRights, AWritablePackageGetsNoShieldAndIsWrittenAsAlways) {
  Folder folder("limited writable");
  const Saver saver = PlaceSaver(folder, "Orange Show", Package());
  const Bytes before = ReadFileBytes(saver.mpf);
  LimitedDialog d(saver);
  ASSERT_TRUE(d.process.Limited()) << "no limited token";
  ASSERT_NE(d.window, nullptr);
  const Shields shields = ShieldsOf(d.window);
  EXPECT_FALSE(shields.ok);
  EXPECT_FALSE(shields.cancel);
  EXPECT_FALSE(shields.apply);

  d.Type("300");
  ASSERT_TRUE(WaitUntil([&] { return d.Enabled(id::ApplyBtn); }, 5s));
  d.Click(id::ApplyBtn);
  ASSERT_TRUE(WaitUntil([&] { return !d.Enabled(id::ApplyBtn); }, 5s));
  EXPECT_TRUE(ChildrenOf(d.process.Id()).empty());
  const Bytes after = ReadFileBytes(saver.mpf);
  EXPECT_TRUE(OnlySettingsChanged(before, after));
  EXPECT_EQ(after[19], 0x2C);
  d.Click(id::CancelBtn);
  EXPECT_TRUE(d.Closed());
}

TEST(SettingsWithoutRights, AnUnwritablePackagePutsTheShieldOnOkAndApplyOnly) {
  Folder folder("limited shield");
  const Saver saver = PlaceSaver(folder, "Orange Show", Package());
  ImmutableFile locked(saver.mpf);
  ASSERT_TRUE(locked.Ok()) << "cannot make the package immutable";
  LimitedDialog d(saver);
  ASSERT_TRUE(d.process.Limited()) << "no limited token";
  ASSERT_NE(d.window, nullptr);
  const Shields shields = ShieldsOf(d.window);
  EXPECT_TRUE(shields.ok);
  EXPECT_FALSE(shields.cancel);
  EXPECT_TRUE(shields.apply);
  const std::string dir = ScreenshotDir();
  if (!dir.empty()) SaveBitmap(CaptureScreen(), dir + "\\settings-shield.bmp");

  // With the full token the same package gets no shield: no prompt could help.
  Process full(Quoted(saver.scr) + " /c");
  const HWND fullWindow = WaitForWindow(full.Id(), id::kWindowClass, 10s);
  ASSERT_NE(fullWindow, nullptr);
  PumpMessages(300ms);
  const Shields fullShields = ShieldsOf(fullWindow);
  EXPECT_FALSE(fullShields.ok);
  EXPECT_FALSE(fullShields.apply);
  PostMessageA(DescendantWithId(fullWindow, id::CancelBtn), BM_CLICK, 0, 0);
  EXPECT_EQ(full.WaitExit(5s), 0);

  d.Click(id::CancelBtn);
  EXPECT_TRUE(d.Closed());
}

TEST(SettingsWithoutRights, ApplyWithTheShieldWritesThroughAnInstanceStartedWithRunas) {
  Folder folder("limited apply");
  const Saver saver = PlaceSaver(folder, "Orange Show", Package());
  const Bytes before = ReadFileBytes(saver.mpf);
  // Opened while the package refused writes, so OK and Apply carry the shield.
  std::unique_ptr<LimitedDialog> dialog;
  {
    ImmutableFile locked(saver.mpf);
    ASSERT_TRUE(locked.Ok()) << "cannot make the package immutable";
    dialog = std::make_unique<LimitedDialog>(saver);
    ASSERT_NE(dialog->window, nullptr);
    ASSERT_TRUE(ShieldsOf(dialog->window).apply);

    // Still refused when Apply is pressed: "runas" starts the engine with the
    // handover (here with the same limited token: Wine has no prompt), which
    // cannot write either.  The dialog says so and keeps Apply.
    dialog->Type("300");
    ASSERT_TRUE(WaitUntil([&] { return dialog->Enabled(id::ApplyBtn); }, 5s));
    dialog->Click(id::ApplyBtn);
    const MessageBox box = WaitForMessageBox(dialog->process.Id(), 10s);
    ASSERT_NE(box.hwnd, nullptr) << "no error box";
    EXPECT_EQ(box.text, "Cannot open file " + saver.mpf);
    PressButton(box, "OK");
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box.hwnd); }, 5s));
    EXPECT_TRUE(dialog->Enabled(id::ApplyBtn));
    EXPECT_EQ(ReadFileBytes(saver.mpf), before);
  }

  // Once the rights are there (as the prompt would give them), the same press
  // writes: through a new instance of the engine, never the dialog itself.
  std::set<DWORD> started;
  dialog->Click(id::ApplyBtn);
  EXPECT_TRUE(WaitUntil(
      [&] {
        for (const DWORD child : ChildrenOf(dialog->process.Id())) started.insert(child);
        return !dialog->Enabled(id::ApplyBtn);
      },
      10s));
  EXPECT_FALSE(started.empty()) << "no instance was started";
  const Bytes after = ReadFileBytes(saver.mpf);
  EXPECT_TRUE(OnlySettingsChanged(before, after));
  EXPECT_EQ(after[19], 0x2C);
  EXPECT_EQ(after[20], 0x01);
  dialog->Click(id::CancelBtn);
  EXPECT_TRUE(dialog->Closed());
}

// ---- Uninstall mode of a process without administrator rights --------------------

struct Installed {
  Installed(const Folder& folder, const std::string& name)
      : saver(PlaceSaver(folder, name, Package())), key(kUninstall + name), batch(folder / "TimeDel.bat") {
    SetRegistryString(HKEY_LOCAL_MACHINE, key, "DisplayName", name + " Slides");
    SetRegistryString(HKEY_LOCAL_MACHINE, key, "UninstallString", Quoted(saver.scr) + " /U");
  }
  ~Installed() { DeleteKeyTree(HKEY_LOCAL_MACHINE, key); }
  bool Unchanged() const {
    return RegistryKeyExists(HKEY_LOCAL_MACHINE, key) && FileExists(saver.scr) && FileExists(saver.mpf) &&
           !FileExists(batch);
  }
  Saver saver;
  std::string key;
  std::string batch;
};

TEST(UninstallWithoutRights, TheEngineRestartsItselfWithRunasAndEndsWithThatInstancesCode) {
  Folder folder("limited uninstall");
  Installed installed(folder, "Ocean Waves");
  ImmutableFile locked(installed.saver.mpf);
  ASSERT_TRUE(locked.Ok()) << "cannot make the package immutable";
  LimitedProcess engine(Quoted(installed.saver.scr) + " /U");
  ASSERT_TRUE(engine.Limited()) << "no limited token";

  // The question or the error comes from the restarted instance, while this
  // one waits for it.  Started by Wine's "runas" with the same limited token,
  // that instance still may not change the package: it must neither restart
  // once more nor claim a removal, but say what it needs.
  DWORD child = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::vector<DWORD> children = ChildrenOf(engine.Id());
        if (!children.empty()) child = children.front();
        return child != 0;
      },
      10s))
      << "the engine started no instance";
  const MessageBox box = WaitForMessageBox(child, 10s);
  ASSERT_NE(box.hwnd, nullptr) << "no message from the restarted instance";
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.text, "Removing the screensaver needs administrator rights!!!");
  EXPECT_TRUE(ChildrenOf(child).empty()) << "the restarted instance restarted again";
  for (const HWND window : WindowsOf(engine.Id())) {
    EXPECT_FALSE(IsWindowVisible(window)) << "the waiting engine shows " << ClassOf(window);
  }
  EXPECT_TRUE(engine.Running());
  PressButton(box, "OK");

  EXPECT_EQ(engine.WaitExit(10s), 1);
  PumpMessages(500ms);
  EXPECT_TRUE(installed.Unchanged());
}

TEST(UninstallWithoutRights, NoRestartWhereNothingRefusesTheRemoval) {
  Folder folder("limited uninstall free");
  Installed installed(folder, "Ocean Waves");
  LimitedProcess engine(Quoted(installed.saver.scr) + " /U");
  ASSERT_TRUE(engine.Limited()) << "no limited token";
  const MessageBox question = WaitForMessageBox(engine.Id(), 10s);
  ASSERT_NE(question.hwnd, nullptr) << "no question from the engine itself";
  EXPECT_EQ(question.text, "Are you sure you want to remove the Ocean Waves Slides?");
  EXPECT_TRUE(ChildrenOf(engine.Id()).empty());
  PressButton(question, "&No");
  EXPECT_EQ(engine.WaitExit(10s), 0);
  EXPECT_TRUE(installed.Unchanged());
}

}  // namespace
}  // namespace pavonix::e2e
