// The settings dialog and the installer window when their monitor's scale
// changes: Windows sends WM_DPICHANGED with the new DPI and a suggested window
// rectangle, and the window lays itself out afresh for that DPI.
//
// Wine gives every monitor the same DPI, so the test sends the message itself.
// Its RECT goes into the target process's memory: a pointer in the message must
// be valid where the message is handled.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/settings/saver_config_ids.h"
#include "installer/main_form_ids.h"
#include "tests/unit/package_support.h"
#include "tests/wine/e2e_support_win32.h"

namespace pavonix::e2e {
namespace {

using namespace std::chrono_literals;
namespace id = config_ids;

constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED

int Scale(int pixels96, int dpi) { return MulDiv(pixels96, dpi, 96); }

// A rectangle that tests compare and print.
struct Box {
  LONG left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Box& r) {
  return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
Box ToBox(const RECT& r) { return Box{r.left, r.top, r.right, r.bottom}; }

// A rectangle given at 96 DPI, in pixels at dpi, as the windows scale it: each
// edge on its own, so that neighbours stay neighbours.
Box At(int dpi, int x, int y, int width, int height) {
  return Box{Scale(x, dpi), Scale(y, dpi), Scale(x + width, dpi), Scale(y + height, dpi)};
}

// A control's rectangle in its parent's client area.
Box InParent(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return ToBox(r);
}

SIZE ClientSize(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return SIZE{r.right, r.bottom};
}

// Every descendant's place, by the handle.
BOOL CALLBACK AddPlace(HWND child, LPARAM places) {
  (*reinterpret_cast<std::map<HWND, Box>*>(places))[child] = InParent(child);
  return TRUE;
}

std::map<HWND, Box> Places(HWND top) {
  std::map<HWND, Box> places;
  EnumChildWindows(top, AddPlace, reinterpret_cast<LPARAM>(&places));
  return places;
}

// Sends WM_DPICHANGED for dpi to the window of process, suggesting a window
// whose client area is clientWidth x clientHeight with the window's present
// frame, moved as little as it takes to lie on the screen, as the system
// suggests it.  Returns the suggestion.
Box SendDpiChanged(HANDLE process, HWND window, int dpi, int clientWidth, int clientHeight) {
  RECT frame{};
  GetWindowRect(window, &frame);
  const SIZE client = ClientSize(window);
  const int frameWidth = (frame.right - frame.left) - client.cx;
  const int frameHeight = (frame.bottom - frame.top) - client.cy;
  const int width = frameWidth + clientWidth;
  const int height = frameHeight + clientHeight;
  const int left = std::max(0, std::min<int>(frame.left, GetSystemMetrics(SM_CXSCREEN) - width));
  const int top = std::max(0, std::min<int>(frame.top, GetSystemMetrics(SM_CYSCREEN) - height));
  const RECT suggested{left, top, left + width, top + height};
  void* remote = VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  EXPECT_NE(remote, nullptr);
  SIZE_T written = 0;
  WriteProcessMemory(process, remote, &suggested, sizeof suggested, &written);
  EXPECT_EQ(written, sizeof suggested);
  DWORD_PTR result = 0;
  EXPECT_NE(SendMessageTimeoutA(window, kDpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote),
                                SMTO_ABORTIFHUNG, 5000, &result),
            0);
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return ToBox(suggested);
}

// A program with a handle that can write into it.
struct Target {
  explicit Target(const std::string& commandLine) : process(commandLine) {
    handle = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION, FALSE, process.Id());
  }
  ~Target() {
    if (handle) CloseHandle(handle);
  }
  Process process;
  HANDLE handle = nullptr;
};

// Back at 96 DPI the window has its first size and every control its first
// place, however often the window changes monitors: nothing drifts.
void ExpectBackWhereItWas(HANDLE process, HWND window, int clientWidth, int clientHeight,
                          const std::map<HWND, Box>& before) {
  for (int round = 1; round <= 2; ++round) {
    SendDpiChanged(process, window, 144, Scale(clientWidth, 144), Scale(clientHeight, 144));
    SendDpiChanged(process, window, 96, clientWidth, clientHeight);
    PumpMessages(200ms);
    EXPECT_EQ(ClientSize(window).cx, clientWidth) << "round " << round;
    EXPECT_EQ(ClientSize(window).cy, clientHeight) << "round " << round;
    const std::map<HWND, Box> after = Places(window);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [hwnd, place] : before) {
      EXPECT_EQ(after.at(hwnd), place) << "round " << round << ": " << ClassOf(hwnd) << " " << GetDlgCtrlID(hwnd);
    }
  }
}

void Screenshot(const std::string& name) {
  const std::string dir = ProgramFromEnvironment("E2E_SCREENSHOT_DIR");
  if (!dir.empty()) SaveBitmap(CaptureScreen(), dir + "\\" + name + ".bmp");
}

TEST(DpiChange, TheSettingsDialogLaysItselfOutForTheNewDpi) {
  Folder folder("dpi settings");
  test::PackagePlan plan;
  plan.header.SetInterval(12);
  const Saver saver = PlaceSaver(folder, "Orange Show", test::MakePackage(plan));
  Target target(Quoted(saver.scr) + " /c");
  const HWND dialog = WaitForWindow(target.process.Id(), id::kWindowClass, 10s);
  ASSERT_NE(dialog, nullptr);
  PumpMessages(300ms);
  auto control = [&](int controlId) { return DescendantWithId(dialog, controlId); };

  const std::map<HWND, Box> before = Places(dialog);
  const SIZE clientBefore = ClientSize(dialog);
  ASSERT_EQ(clientBefore.cx, 463);
  const Box labelBefore = InParent(control(id::LblInterval));
  const Box tabsBefore = InParent(control(id::PCConfig));
  const Box pageBefore = InParent(control(id::TSSettings));
  const Box lineBefore = InParent(control(id::bvLine1));

  const Box suggested = SendDpiChanged(target.handle, dialog, 144, Scale(463, 144), Scale(484, 144));
  PumpMessages(300ms);
  Screenshot("settings-dpi-changed-144");
  PostMessageA(control(id::PCConfig), WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(control(id::TSAbout)) != FALSE; }, 5s));
  PumpMessages(300ms);
  Screenshot("settings-dpi-changed-144-about");
  EXPECT_EQ(InParent(control(id::TSAbout)), InParent(control(id::TSSettings)));
  PostMessageA(control(id::PCConfig), WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(control(id::TSSettings)) != FALSE; }, 5s));

  RECT frame{};
  GetWindowRect(dialog, &frame);
  EXPECT_EQ(ToBox(frame), suggested) << "the suggested rectangle";
  const SIZE client = ClientSize(dialog);
  EXPECT_EQ(client.cx, 695);
  EXPECT_EQ(client.cy, 726);
  // The dialog's own controls, and those on the pages, at their 96-DPI places scaled.
  EXPECT_EQ(InParent(control(id::PCConfig)), At(144, 11, 8, 441, 426));
  EXPECT_EQ(InParent(control(id::OKBtn)), At(144, 205, 447, 83, 27));
  EXPECT_EQ(InParent(control(id::CancelBtn)), At(144, 288, 447, 83, 27));
  EXPECT_EQ(InParent(control(id::ApplyBtn)), At(144, 371, 447, 83, 27));
  EXPECT_EQ(InParent(control(id::GroupBox4)), At(144, 8, 117, 417, 54));
  EXPECT_EQ(InParent(control(id::EDInterval)), At(144, 8 + 232, 117 + 22, 42, 21));
  EXPECT_EQ(InParent(control(id::rbSoundOff)), At(144, 7 + 317, 62 + 18, 73, 17));
  EXPECT_EQ(InParent(control(id::Label8)), At(144, 15, 312, 408, 53));
  EXPECT_EQ(InParent(control(id::rbMonitorsPrimary)), At(144, 7 + 317, 177 + 16, 73, 17));
  EXPECT_EQ(InParent(control(id::rbContinueOn)), At(144, 7 + 232, 221 + 16, 73, 17));
  EXPECT_EQ(InParent(control(id::Label1)), At(144, 78, 8, 275, 80));
  // The etched line is as high as its two edges at every DPI: taller, it
  // would show a dark row between them.
  const Box line = InParent(control(id::bvLine1));
  EXPECT_EQ(line.top, Scale(438, 144));
  EXPECT_EQ(line.bottom - line.top, lineBefore.bottom - lineBefore.top);
  // A label sized to its text grows with its font.
  const Box label = InParent(control(id::LblInterval));
  EXPECT_EQ(label.left, Scale(8 + 15, 144));
  const double grown = double(label.right - label.left) / double(labelBefore.right - labelBefore.left);
  EXPECT_GT(grown, 1.3) << "width " << labelBefore << " -> " << label;
  EXPECT_LT(grown, 1.7) << "width " << labelBefore << " -> " << label;
  EXPECT_GT(label.bottom - label.top, (labelBefore.bottom - labelBefore.top) * 13 / 10);
  // The pages fill the tab control's display area, below its taller tabs.
  const Box page = InParent(control(id::TSSettings));
  const Box tabs = InParent(control(id::PCConfig));
  EXPECT_GT(page.top - tabs.top, (pageBefore.top - tabsBefore.top) * 13 / 10);
  EXPECT_LE(page.bottom, tabs.bottom);
  EXPECT_GT(page.right - page.left, (pageBefore.right - pageBefore.left) * 14 / 10);

  ExpectBackWhereItWas(target.handle, dialog, 463, 484, before);

  // The dialog still works: a change enables Apply.
  SendMessageTimeoutA(control(id::EDInterval), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("30"), SMTO_ABORTIFHUNG, 2000,
                      nullptr);
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(control(id::ApplyBtn)) != FALSE; }, 5s));
  PostMessageA(control(id::CancelBtn), BM_CLICK, 0, 0);
  EXPECT_EQ(target.process.WaitExit(5s), 0);
}

TEST(DpiChange, TheInstallerWindowLaysItselfOutForTheNewDpi) {
  Folder folder("dpi installer");
  CopyFileOrFail(ProgramFromEnvironment("CORVESSA_EXE"), folder / "corvessa.exe");
  const std::string inf = "Ocean Waves.scr\r\n";
  WriteFileBytes(folder / "setup.inf", std::vector<uint8_t>(inf.begin(), inf.end()));
  const std::string text = "Welcome.\r\n";
  WriteFileBytes(folder / "Install.txt", std::vector<uint8_t>(text.begin(), text.end()));
  Target target(Quoted(folder / "corvessa.exe"));
  const HWND window = WaitForWindow(target.process.Id(), CORVESSA_MAIN_FORM_CLASS, 10s);
  ASSERT_NE(window, nullptr);
  PumpMessages(300ms);
  auto control = [&](int controlId) { return GetDlgItem(window, controlId); };

  const std::map<HWND, Box> before = Places(window);
  ASSERT_EQ(ClientSize(window).cx, 569);

  const Box suggested = SendDpiChanged(target.handle, window, 144, Scale(569, 144), Scale(333, 144));
  PumpMessages(300ms);
  Screenshot("installer-dpi-changed-144");

  RECT frame{};
  GetWindowRect(window, &frame);
  EXPECT_EQ(ToBox(frame), suggested) << "the suggested rectangle";
  EXPECT_EQ(ClientSize(window).cx, 854);
  EXPECT_EQ(ClientSize(window).cy, 500);
  EXPECT_EQ(InParent(control(CORVESSA_ID_IMAGE_BG)), At(144, 8, 8, 164, 314));
  EXPECT_EQ(InParent(control(CORVESSA_ID_TITLE)), At(144, 185, 7, 376, 65));
  EXPECT_EQ(InParent(control(CORVESSA_ID_MEMO_INSTALL)), At(144, 184, 80, 377, 179));
  EXPECT_EQ(InParent(control(CORVESSA_ID_MEMO_SETUP)), At(144, -1000, 80, 377, 179));
  EXPECT_EQ(InParent(control(CORVESSA_ID_PROGRESS_SETUP)), At(144, 184, 271, 377, 15));
  EXPECT_EQ(InParent(control(CORVESSA_ID_BTN_START)), At(144, 402, 303, 75, 23));
  EXPECT_EQ(InParent(control(CORVESSA_ID_BTN_CANCEL)), At(144, 487, 303, 75, 23));
  EXPECT_EQ(InParent(control(CORVESSA_ID_LBL_BY_ART)), At(144, 185, 307, 180, 16));

  ExpectBackWhereItWas(target.handle, window, 569, 333, before);

  // Closed by the title bar: nothing of the installer folder goes.
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(target.process.WaitExit(5s), 0);
  EXPECT_TRUE(FileExists(folder / "setup.inf"));
}

}  // namespace
}  // namespace pavonix::e2e
