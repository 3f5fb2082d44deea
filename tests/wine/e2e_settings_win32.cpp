// The real pavonix.exe's settings dialog, installed as a screensaver with its
// package and driven from this test process under Wine.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/package/package_options.h"
#include "engine/settings/saver_config_ids.h"
#include "tests/unit/package_support.h"
#include "tests/wine/e2e_support_win32.h"

namespace pavonix::e2e {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
namespace id = config_ids;

// Interval 12, random order, sound on; the other header bytes and a slide
// make it a package like any other.
Bytes SettingsPackage() {
  test::PackagePlan plan;
  plan.header.SetInterval(12);
  plan.header.SetRandomOrder(1);
  plan.header.SetSoundOff(0);
  plan.header.SetEffectMask("10110111");
  plan.header.SetFirstSoundOnly(1);
  // The filler values 0xA0 + i go only to offsets that the Apply and OK tests never expect to
  // change, so a stray write shows as a mismatch there; for example, byte 10 holds 0xAA.
  for (size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 10u, 11u, 15u, 16u, 17u, 18u, 152u, 153u}) {
    plan.header.bytes[i] = static_cast<uint8_t>(0xA0 + i);
  }
  test::JpegPlan jpeg;
  plan.slides.push_back(test::MakeJpeg(jpeg));
  return test::MakePackage(plan);
}

// Starts the saver with the given arguments, "/c" unless told otherwise, and waits up to 10 s for
// the dialog class; window stays null if none appears, so each test asserts on it before using the
// helpers.
struct SettingsDialog {
  explicit SettingsDialog(const Saver& saver, const std::string& arguments = "/c")
      : process("\"" + saver.scr + "\" " + arguments) {
    window = WaitForWindow(process.Id(), id::kWindowClass, 10s);
  }
  HWND Control(int controlId) const { return DescendantWithId(window, controlId); }
  std::string Text(int controlId) const { return WindowText(Control(controlId)); }
  bool Enabled(int controlId) const { return IsWindowEnabled(Control(controlId)) != FALSE; }
  // Sent with a 2 s timeout; if the send fails, state stays 0 and the button reads as unchecked.
  bool Checked(int controlId) const {
    DWORD_PTR state = 0;
    SendMessageTimeoutA(Control(controlId), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
    return state == BST_CHECKED;
  }
  // Posted: a click whose handler opens a modal box must not block us.
  void Click(int controlId) const { PostMessageA(Control(controlId), BM_CLICK, 0, 0); }
  // Sent rather than posted, so the edit holds the new text on return; callers then wait for Apply
  // to become enabled before relying on the dialog having seen the change.
  void Type(const std::string& text) const {
    SendMessageTimeoutA(Control(id::EDInterval), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                        SMTO_ABORTIFHUNG, 2000, nullptr);
  }
  // One click on an arrow of the spin button, as the mouse gives it.
  void Spin(bool up) const {
    // Aims at the horizontal centre, a quarter of the way down for the upper arrow and three
    // quarters down for the lower; with a 16 by 22 client that is (8,5) up and (8,16) down.
    const HWND spin = Control(id::SpBtnInterval);
    RECT r{};
    GetClientRect(spin, &r);
    const LPARAM at = MAKELPARAM(r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4);
    PostMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(spin, WM_LBUTTONUP, 0, at);
  }
  bool WaitFor(const std::function<bool()>& condition) const { return WaitUntil(condition, 5s); }
  // True only when the process ends within 5 s with exit code 0; a timeout or another code counts
  // as not gone.
  bool Gone() { return process.WaitExit(5s) == 0; }

  Process process;
  HWND window = nullptr;
};

// An empty result from the environment turns screenshots off.
std::string ScreenshotDir() { return ProgramFromEnvironment("E2E_SCREENSHOT_DIR"); }

void Screenshot(const std::string& name) {
  const std::string dir = ScreenshotDir();
  if (!dir.empty()) SaveBitmap(CaptureScreen(), dir + "\\" + name + ".bmp");
}

TEST(SettingsDialog, OpensWithThePackagesValuesScaledAndCentred) {
  Folder folder("settings open");
  const Saver saver = PlaceSaver(folder, "Orange Show", SettingsPackage());
  SettingsDialog d(saver);
  ASSERT_NE(d.window, nullptr) << "no settings dialog";

  // The caption is expected to begin with a space.
  EXPECT_EQ(WindowText(d.window), " Settings");
  EXPECT_EQ(d.Text(id::EDInterval), "12");
  EXPECT_TRUE(d.Checked(id::rbRandomize));
  EXPECT_FALSE(d.Checked(id::rbNormalize));
  EXPECT_TRUE(d.Checked(id::rbSoundOn));
  EXPECT_FALSE(d.Enabled(id::ApplyBtn));
  EXPECT_EQ(d.Text(id::OKBtn), "&Ok");
  EXPECT_EQ(d.Text(id::CancelBtn), "&Cancel");
  EXPECT_EQ(d.Text(id::ApplyBtn), "&Apply");

  const LONG_PTR style = GetWindowLongPtrA(d.window, GWL_STYLE);
  EXPECT_TRUE((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU) && (style & WS_MINIMIZEBOX));
  EXPECT_FALSE(style & (WS_MAXIMIZEBOX | WS_THICKFRAME));
  RECT client{};
  GetClientRect(d.window, &client);
  const int dpi = ExpectedDpi();
  // The client size is 463 by 484 at 96 DPI, scaled by MulDiv, which rounds; at 144 DPI that is
  // 695 by 726.
  EXPECT_EQ(client.right, MulDiv(463, dpi, 96));
  EXPECT_EQ(client.bottom, MulDiv(484, dpi, 96));
  RECT frame{};
  GetWindowRect(d.window, &frame);
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // Comparing sums of the edges avoids halving: a difference of 2 in the sums is a centre one
  // pixel off, which the check still allows.
  EXPECT_LE(std::abs((frame.left + frame.right) - (work.left + work.right)), 2);
  EXPECT_LE(std::abs((frame.top + frame.bottom) - (work.top + work.bottom)), 2);

  // Both tabs, for looking at.
  PumpMessages(500ms);
  Screenshot("settings-" + std::to_string(dpi) + "-settings");
  const HWND tabs = d.Control(id::PCConfig);
  // The right arrow key on the tab control moves to the next tab, whose page must become visible
  // while the settings page hides.
  PostMessageA(tabs, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_TRUE(d.WaitFor([&] { return IsWindowVisible(d.Control(id::TSAbout)) != FALSE; }));
  EXPECT_FALSE(IsWindowVisible(d.Control(id::TSSettings)));
  PumpMessages(500ms);
  Screenshot("settings-" + std::to_string(dpi) + "-about");

  d.Click(id::CancelBtn);
  EXPECT_TRUE(d.Gone());
}

TEST(SettingsDialog, ApplyRewritesOnlyTheThreeSettings) {
  Folder folder("settings apply");
  const Saver saver = PlaceSaver(folder, "Orange Show", SettingsPackage());
  const Bytes before = ReadFileBytes(saver.mpf);
  SettingsDialog d(saver);
  ASSERT_NE(d.window, nullptr);

  // Waiting for Apply after the first click makes sure the dialog has registered a change before
  // the other edits follow.
  d.Click(id::rbNormalize);
  ASSERT_TRUE(d.WaitFor([&] { return d.Enabled(id::ApplyBtn); }));
  d.Click(id::rbSoundOff);
  d.Type("300");
  d.Click(id::ApplyBtn);
  ASSERT_TRUE(d.WaitFor([&] { return !d.Enabled(id::ApplyBtn); }));

  const Bytes after = ReadFileBytes(saver.mpf);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    // Offsets 13, 14, 19, 20 and 154 are the only ones allowed to differ; every other byte must
    // match the original file.
    if (i == 13 || i == 14 || i == 19 || i == 20 || i == 154) continue;
    ASSERT_EQ(after[i], before[i]) << "byte " << i;
  }
  EXPECT_EQ(after[13], 0);
  EXPECT_EQ(after[14], 0);
  // The typed 300 is 0x012C, stored low byte first: 0x2C at offset 19 and 0x01 at offset 20. A
  // typed value above the arrows' 0 to 60 range is still written.
  EXPECT_EQ(after[19], 0x2C);
  EXPECT_EQ(after[20], 0x01);
  EXPECT_EQ(after[154], 1);

  d.Click(id::CancelBtn);
  EXPECT_TRUE(d.Gone());
  // Cancel after a successful Apply must leave the file exactly as Apply wrote it.
  EXPECT_EQ(ReadFileBytes(saver.mpf), after);
}

// The engine's options: shown from the package and written with the header, the
// rest of the file as it was.
TEST(SettingsDialog, TheOptionsAreShownAndWrittenWithTheHeader) {
  Folder folder("settings options");
  Bytes package = SettingsPackage();
  PackageHeader header;
  // The options are written into a copy of the header, and that header is copied back over the
  // package, so the saver starts from a file that already carries them.
  std::copy(package.begin(), package.begin() + kHeaderSize, header.bytes.begin());
  ASSERT_TRUE(WritePackageOptions(header, {MonitorsMode::Each, true}));
  std::copy(header.bytes.begin(), header.bytes.end(), package.begin());
  const Saver saver = PlaceSaver(folder, "Option Show", package);
  SettingsDialog d(saver);
  ASSERT_NE(d.window, nullptr);
  EXPECT_TRUE(d.Checked(id::rbMonitorsEach));
  EXPECT_FALSE(d.Checked(id::rbMonitorsSame));
  EXPECT_FALSE(d.Checked(id::rbMonitorsPrimary));
  EXPECT_TRUE(d.Checked(id::rbContinueOn));
  EXPECT_EQ(d.Text(id::GroupBox7), "   Monitors  ");
  EXPECT_EQ(d.Text(id::GroupBox8), "   Continue  ");
  EXPECT_TRUE(d.Checked(id::rbMotionOff));
  EXPECT_FALSE(d.Checked(id::rbMotionGentle));
  EXPECT_EQ(d.Text(id::GroupBox9), "   Motion  ");

  d.Click(id::rbMonitorsSame);
  ASSERT_TRUE(d.WaitFor([&] { return d.Enabled(id::ApplyBtn); }));
  d.Click(id::rbContinueOff);
  d.Click(id::rbMotionGentle);
  d.Click(id::ApplyBtn);
  ASSERT_TRUE(d.WaitFor([&] { return !d.Enabled(id::ApplyBtn); }));
  const Bytes after = ReadFileBytes(saver.mpf);
  ASSERT_EQ(after.size(), package.size());
  // Only the header is decoded again; the loop below requires every byte after it to equal the
  // package as placed.
  std::copy(after.begin(), after.begin() + kHeaderSize, header.bytes.begin());
  EXPECT_EQ(ReadPackageOptions(header), (PackageOptions{MonitorsMode::Same, false, MotionMode::Gentle}));
  for (size_t i = kHeaderSize; i < after.size(); ++i) ASSERT_EQ(after[i], package[i]) << "byte " << i;
  d.Click(id::CancelBtn);
  EXPECT_TRUE(d.Gone());
}

// If the attribute query fails, data stays zeroed and a zero time comes back.
FILETIME WriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

TEST(SettingsDialog, OkWritesAfterAChangeOnlyAndCancelNever) {
  struct Case {
    const char* label;
    bool change;
    int button;
    bool written;
  };
  const Case cases[] = {
      {"OK after a change", true, id::OKBtn, true},
      {"OK without a change", false, id::OKBtn, false},
      {"Cancel after a change", true, id::CancelBtn, false},
  };
  for (const Case& c : cases) {
    Folder folder("settings ok");
    const Saver saver = PlaceSaver(folder, "Orange Show", SettingsPackage());
    // An old time stamp, so that any write shows in it.
    const HANDLE h = CreateFileA(saver.mpf.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
    // Any write by the dialog moves the last write time away from this fixed stamp, so a write is
    // seen even when it leaves the bytes equal.
    const FILETIME old{0x12345678, 0x01C00000};
    SetFileTime(h, nullptr, nullptr, &old);
    CloseHandle(h);
    const Bytes before = ReadFileBytes(saver.mpf);

    SettingsDialog d(saver);
    ASSERT_NE(d.window, nullptr) << c.label;
    if (c.change) {
      d.Type("7");
      ASSERT_TRUE(d.WaitFor([&] { return d.Enabled(id::ApplyBtn); })) << c.label;
    }
    d.Click(c.button);
    EXPECT_TRUE(d.Gone()) << c.label;
    const Bytes after = ReadFileBytes(saver.mpf);
    // Both the content and the time stamp must agree with the case: a change followed by OK
    // writes, while OK without a change and Cancel leave both untouched.
    EXPECT_EQ(after != before, c.written) << c.label;
    EXPECT_EQ(!SameTime(WriteTime(saver.mpf), old), c.written) << c.label;
    if (c.written) {
      // The typed "7" fits in one byte, so offset 19 holds 7.
      EXPECT_EQ(after[19], 7) << c.label;
    }
  }
}

TEST(SettingsDialog, EnterAndEscapePressNothing) {
  Folder folder("settings keys");
  const Saver saver = PlaceSaver(folder, "Orange Show", SettingsPackage());
  const Bytes before = ReadFileBytes(saver.mpf);
  SettingsDialog d(saver);
  ASSERT_NE(d.window, nullptr);
  d.Type("20");
  ASSERT_TRUE(d.WaitFor([&] { return d.Enabled(id::ApplyBtn); }));
  // Enter and Escape go both to the edit and to the OK button, the two places where a dialog would
  // usually take them as its default or cancel action.
  for (const HWND target : {d.Control(id::EDInterval), d.Control(id::OKBtn)}) {
    for (const WPARAM key : {VK_RETURN, VK_ESCAPE}) {
      PostMessageA(target, WM_KEYDOWN, key, 0);
      PostMessageA(target, WM_KEYUP, key, 0);
    }
  }
  // Once the posted keys have all been handled, a still running process, an enabled Apply and an
  // unchanged file show that no key saved or closed anything.
  ASSERT_TRUE(PostedMessagesHandled(d.window, 5s)) << "the keys closed the dialog";
  EXPECT_TRUE(d.process.Running());
  EXPECT_TRUE(d.Enabled(id::ApplyBtn));
  EXPECT_EQ(ReadFileBytes(saver.mpf), before);
  d.Click(id::CancelBtn);
  EXPECT_TRUE(d.Gone());
}

TEST(SettingsDialog, TheArrowsStepWithinZeroToSixty) {
  Folder folder("settings spin");
  const Saver saver = PlaceSaver(folder, "Orange Show", SettingsPackage());
  SettingsDialog d(saver);
  ASSERT_NE(d.window, nullptr);

  // Starting from 57, three clicks on the upper arrow must step to 58, 59 and 60; the next two
  // must leave 60 in place.
  d.Type("57");
  for (const char* expected : {"58", "59", "60"}) {
    d.Spin(true);
    EXPECT_TRUE(d.WaitFor([&] { return d.Text(id::EDInterval) == expected; })) << expected;
  }
  d.Spin(true);
  d.Spin(true);
  ASSERT_TRUE(PostedMessagesHandled(d.window, 5s));
  EXPECT_EQ(d.Text(id::EDInterval), "60");
  // The steps count as a change, so Apply is enabled.
  EXPECT_TRUE(d.Enabled(id::ApplyBtn));

  // From 1, one click down reaches 0, and a second must not go below it.
  d.Type("1");
  d.Spin(false);
  EXPECT_TRUE(d.WaitFor([&] { return d.Text(id::EDInterval) == "0"; }));
  d.Spin(false);
  ASSERT_TRUE(PostedMessagesHandled(d.window, 5s));
  EXPECT_EQ(d.Text(id::EDInterval), "0");
  d.Click(id::CancelBtn);
  EXPECT_TRUE(d.Gone());
}

TEST(SettingsDialog, AnArrowOnLettersShowsTheErrorAndLeavesTheText) {
  Folder folder("settings letters");
  const Saver saver = PlaceSaver(folder, "Orange Show", SettingsPackage());
  SettingsDialog d(saver);
  ASSERT_NE(d.window, nullptr);
  // Text that is no integer makes the arrow raise an error box instead of stepping.
  d.Type("abc");
  d.Spin(true);
  const MessageBox box = WaitForMessageBox(d.process.Id(), 5s);
  ASSERT_NE(box.hwnd, nullptr) << "no error box";
  EXPECT_EQ(box.text, "'abc' is not a valid integer value");
  // The box's caption is the saver's name as placed, not the program's.
  EXPECT_EQ(box.caption, "Orange Show");
  PressButton(box, "OK");
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box.hwnd); }, 5s));
  ASSERT_TRUE(PostedMessagesHandled(d.window, 5s));
  // After OK, no further box may follow, and the edit keeps the letters as typed.
  EXPECT_EQ(WaitForWindow(d.process.Id(), "#32770", 0ms), nullptr) << "a second box";
  EXPECT_EQ(d.Text(id::EDInterval), "abc");
  EXPECT_TRUE(d.process.Running());
  d.Click(id::CancelBtn);
  EXPECT_TRUE(d.Gone());
}

TEST(SettingsDialog, AReadOnlyPackageIsReportedAndTheDialogStaysOpen) {
  Folder folder("settings read-only");
  const Saver saver = PlaceSaver(folder, "Orange Show", SettingsPackage());
  const Bytes before = ReadFileBytes(saver.mpf);
  SettingsDialog d(saver);
  ASSERT_NE(d.window, nullptr);
  d.Click(id::rbNormalize);
  ASSERT_TRUE(d.WaitFor([&] { return d.Enabled(id::ApplyBtn); }));
  {
    // The package stays read-only only within this block; Apply and OK are both tried while it is.
    ImmutableFile readOnly(saver.mpf);
    ASSERT_TRUE(readOnly.Ok()) << "cannot make the package read-only";
    for (const int button : {id::ApplyBtn, id::OKBtn}) {
      d.Click(button);
      const MessageBox box = WaitForMessageBox(d.process.Id(), 5s);
      ASSERT_NE(box.hwnd, nullptr) << "no error box";
      // The error names the package's full path.
      EXPECT_EQ(box.text, "Cannot open file " + saver.mpf);
      PressButton(box, "OK");
      EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box.hwnd); }, 5s));
      EXPECT_TRUE(d.process.Running());
      // After the error, the dialog stays open with Apply still enabled, so the change can be
      // saved again.
      EXPECT_TRUE(d.Enabled(id::ApplyBtn));
    }
  }
  // Neither failed attempt may have changed the package.
  EXPECT_EQ(ReadFileBytes(saver.mpf), before);
  d.Click(id::CancelBtn);
  EXPECT_TRUE(d.Gone());
}

}  // namespace
}  // namespace pavonix::e2e
