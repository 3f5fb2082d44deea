// The real pavonix-maker.exe under Wine, driven from this test process: a
// screensaver made from photos and a track through the window's controls,
// whose package equals mpftool pack's byte for byte and whose installer folder
// installs and shows the first slide; a folder dropped on the window; the
// keyboard alone; a folder of 500 photos; the effect preview, the whole show in
// the pane and full screen; a cancelled build of 200 photos; a package opened
// and saved again.
//
// E2E_EXPECT_DPI (default 96) is the DPI the prefix runs at.  With
// E2E_SCREENSHOT_DIR set, pictures are left there as maker-<dpi>-<state>.bmp.
#include <windows.h>
#include <mmsystem.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "installer/main_form_ids.h"
#include "maker/maker_ids.h"
#include "pictures/png_io.h"
#include "tests/unit/maker_support.h"
#include "tests/wine/e2e_maker_support_win32.h"

namespace pavonix::e2e {
namespace {

namespace id = maker_ids;
using test::Bytes;

// Window positions of another process are read in physical pixels.
[[maybe_unused]] const bool kDpiAware = MakeTestDpiAware();

constexpr Color kOrange{0x20, 0x80, 0xF0};  // B, G, R
constexpr Color kBlue{0xF0, 0x20, 0x10};
constexpr Color kRed{0x10, 0x20, 0xF0};

std::string Joined(const std::vector<std::string>& paths) {
  std::string line;
  for (const std::string& p : paths) {
    if (!line.empty()) line += ' ';
    line += Quoted(p);
  }
  return line;
}

void Screenshot(const Bitmap& picture, const std::string& state) {
  const std::string dir = ProgramFromEnvironment("E2E_SCREENSHOT_DIR");
  if (!dir.empty()) SaveBitmap(picture, dir + "\\maker-" + std::to_string(ExpectedDpi()) + "-" + state + ".bmp");
}

// Runs mpftool.exe and gives its exit code.
int RunMpftool(const std::string& arguments, std::chrono::seconds limit = 120s) {
  Process tool(Quoted(ProgramFromEnvironment("MPFTOOL_EXE")) + " " + arguments);
  return tool.WaitExit(limit);
}

// ---------------------------------------------------------------------------------------

TEST(Maker, AScreensaverFromPhotosAndATrackEqualsMpftoolsAndInstalls) {
  const std::string name = "Maker Test Show";
  DeleteFileA((SystemFolder() + "\\" + name + ".scr").c_str());
  DeleteFileA((SystemFolder() + "\\" + name + ".mpf").c_str());
  Folder work("maker build");
  // The first slide small and of one colour, to be found on the screen; a
  // photo larger than the screen and taken sideways, one upside down, a PNG.
  const std::string first = work / "01 first.jpg", big = work / "02 big sideways.jpg",
                    upside = work / "03 upside down.jpg", png = work / "04 drawing.png";
  WriteFileBytes(first, test::PlainJpeg(320, 240, kOrange));
  test::CameraExif sideways;
  sideways.orientation = 6;
  WriteFileBytes(big, test::CameraJpeg(2400, 1600, {40, 160, 90}, sideways));
  test::CameraExif turned;
  turned.orientation = 3;
  WriteFileBytes(upside, test::CameraJpeg(640, 480, {200, 60, 60}, turned));
  Bitmap drawing(500, 400);
  drawing.Fill({90, 200, 230});
  pictures::WritePng(png, drawing);
  const std::string track = work / "tune.mp3";
  CopyFileOrFail(ProgramFromEnvironment("TEST_DATA") + "\\music\\tone-22050-stereo-1s.mp3", track);
  const std::string beep = work / "beep.wav";
  CopyFileOrFail(ProgramFromEnvironment("TEST_DATA") + "\\package\\beep.wav", beep);

  MakerHome home;
  Maker maker(home, Joined({first, big, track, upside, png, beep}));
  ASSERT_NE(maker.window, nullptr) << "no Maker window";
  ASSERT_TRUE(WaitUntil([&] { return maker.Rows(id::SlideList) == 4 && maker.Rows(id::TrackList) == 2; }, 10s));
  EXPECT_EQ(maker.Column(id::SlideList, id::kColumnName),
            (std::vector<std::string>{"01 first.jpg", "02 big sideways.jpg", "03 upside down.jpg", "04 drawing.png"}));
  EXPECT_EQ(maker.Column(id::TrackList, 0), (std::vector<std::string>{"tune.mp3", "beep.wav"}));
  ASSERT_TRUE(maker.WaitUntilRead());
  EXPECT_EQ(maker.Cell(id::SlideList, 1, id::kColumnSize), "2400 x 1600");
  EXPECT_EQ(maker.Cell(id::SlideList, 1, id::kColumnNotes), "Scaled down to the screen; Turned upright");
  // The track plays with the engine's own player, or the Maker says why it cannot here.
  maker.SetRowState(id::TrackList, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  maker.Click(id::Play);
  // Without a sound device the player gives up at once and the Maker says so.
  const MessageBox cannot = WaitForMessageBox(maker.process.Id(), 2s);
  const bool played = cannot.hwnd == nullptr;
  if (played) {
    EXPECT_EQ(maker.Status(), "Playing tune.mp3...");
    EXPECT_TRUE(maker.Enabled(id::Stop));
    maker.Click(id::Stop);
    EXPECT_TRUE(WaitUntil([&] { return !maker.Enabled(id::Stop); }, 5s));
  } else {
    EXPECT_EQ(cannot.text, "tune.mp3 cannot be played on this PC (no sound device, or not a sound file it can play).");
    PressButton(cannot, "OK");
  }
  std::printf("[ value ] the track %s\n", played ? "played" : "cannot be played here");

  // Every setting through its control; first a pasted text that is no number,
  // which the edit's digits-only style does not stop.
  maker.SetText(id::Interval, "x9");
  ASSERT_TRUE(PostedMessagesHandled(maker.window, 10s));
  const MessageBox pasted = WaitForMessageBox(maker.process.Id(), 100ms);
  ASSERT_EQ(pasted.hwnd, nullptr) << "a pasted text that is no number: " << pasted.text;
  maker.SetText(id::Interval, "9");
  maker.Click(id::Random);
  maker.Click(id::Sequential);  // the first slide comes first, to be seen below
  maker.Click(id::SoundOff);
  maker.Click(id::IgnoreMouseMove);
  maker.Click(id::FirstSoundOnly);
  maker.Click(id::SoundContinue);
  maker.Choose(id::Target, 1);  // 1920 x 1080
  maker.Choose(id::Around, 1);  // the blurred photo, the Maker's own choice: chosen again
  maker.Choose(id::Motion, 0);  // a still pause, as mpftool's default
  maker.Choose(id::Caption, 1);  // the date taken
  maker.SetText(id::Quality, "80");
  // Effects 2 and 118 off, by their check boxes.
  maker.SetRowState(id::EffectList, 1, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
  maker.SetRowState(id::EffectList, 117, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
  ASSERT_TRUE(PostedMessagesHandled(maker.window, 10s));
  EXPECT_FALSE(maker.Checked(id::SoundContinue));
  EXPECT_TRUE(maker.Checked(id::Upright)) << "fitting turns photos upright";
  EXPECT_FALSE(maker.Enabled(id::Upright));

  maker.Click(id::MakeInstaller);
  const HWND dialog = maker.WaitForWindowTitled(id::kInstallerClass);
  ASSERT_NE(dialog, nullptr) << "no installer dialog";
  const std::string folder = work / "installer";
  SendMessageTimeoutA(DescendantWithId(dialog, id::Name), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()),
                      SMTO_ABORTIFHUNG, 5000, nullptr);
  SendMessageTimeoutA(DescendantWithId(dialog, id::Folder), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()),
                      SMTO_ABORTIFHUNG, 5000, nullptr);
  PostMessageA(DescendantWithId(dialog, IDOK), BM_CLICK, 0, 0);
  const MessageBox done = WaitForMessageBox(maker.process.Id(), 60s);
  ASSERT_NE(done.hwnd, nullptr) << "the build never ended: " << maker.Status();
  EXPECT_EQ(done.caption, "Information");
  EXPECT_EQ(done.text, "The installer of \"" + name + "\" is ready in " + folder +
                           ".\r\n\r\nCopy the folder to any PC and run corvessa.exe there to install the screensaver.");
  PressButton(done, "OK");
  EXPECT_EQ(maker.Status(), "Installer made in " + folder + ": 4 slides, 2 tracks.");

  // The package is what mpftool pack makes of the same files with the same options.
  EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"Install.txt", "corvessa.exe", "pavonix.exe", "pavonix.mpf",
                                                     "setup.inf"}));
  std::string mask(126, '1');
  mask[1] = mask[117] = '0';
  const std::string reference = work / "mpftool.mpf";
  ASSERT_EQ(RunMpftool("pack " + Quoted(reference) + " --interval 9 --sound off --ignore-mouse-move --first-sound-only "
                       "--no-sound-continue --fit 1920x1080 --around blur --caption date --quality 80 --effects " + mask + " " +
                       Joined({track, beep, first, big, upside, png})),
            0);
  const Bytes made = ReadFileBytes(folder + "\\pavonix.mpf");
  EXPECT_GT(made.size(), 155u);
  EXPECT_TRUE(made == ReadFileBytes(reference)) << "the Maker's package differs from mpftool's: " << made.size()
                                                << " bytes against " << ReadFileBytes(reference).size();
  const std::string inf = name + ".scr\r\n";
  EXPECT_EQ(ReadFileBytes(folder + "\\setup.inf"), Bytes(inf.begin(), inf.end()));
  EXPECT_EQ(ReadFileBytes(folder + "\\pavonix.exe"), ReadFileBytes(ProgramFromEnvironment("PAVONIX_EXE")));
  EXPECT_EQ(ReadFileBytes(folder + "\\corvessa.exe"), ReadFileBytes(ProgramFromEnvironment("CORVESSA_EXE")));
  EXPECT_EQ(maker.CloseWithoutQuestion(), 0) << "the Maker closes without a question once its work is made";

  // The folder installs with corvessa, and the installed screensaver shows the first slide.
  Process installer(Quoted(folder + "\\corvessa.exe"));
  const HWND form = WaitForWindow(installer.Id(), CORVESSA_MAIN_FORM_CLASS, 10s);
  ASSERT_NE(form, nullptr) << "no installer window";
  PostMessageA(GetDlgItem(form, CORVESSA_ID_BTN_START), BM_CLICK, 0, 0);
  const MessageBox installed = WaitForMessageBox(installer.Id(), 30s);
  ASSERT_NE(installed.hwnd, nullptr);
  EXPECT_EQ(installed.text, name + " screensaver installation completed!!!");
  PressButton(installed, "OK");
  EXPECT_EQ(installer.WaitExit(15s), 0);
  char scr[MAX_PATH] = {};
  GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", scr, sizeof scr, "SYSTEM.INI");
  SystemStart show(std::string(scr) + " /s");
  ASSERT_EQ(show.StartError(), 0u) << "cannot start " << scr;
  ASSERT_NE(WaitForWindow(show.Id(), "PavonixFullScreen", 10s), nullptr) << "no show";
  Bitmap screen;
  // The first photo, fitted in the middle of its slide, its blurred copy around it.
  auto alike = [](Color a, Color b) { return std::abs(a.R - b.R) < 24 && std::abs(a.G - b.G) < 24 && std::abs(a.B - b.B) < 24; };
  const bool firstShown = WaitUntil(
      [&] {
        screen = CaptureScreen();
        const Color corner = screen.Pixel(8, 8);
        return alike(screen.Pixel(screen.Width() / 2, screen.Height() / 2), kOrange) && !alike(corner, kOrange) &&
               corner.R > 20 && corner.R > corner.B;
      },
      20s);
  EXPECT_TRUE(firstShown) << "the first slide never showed: the middle " << DescribePixel(screen, screen.Width() / 2, screen.Height() / 2)
                          << ", the corner " << DescribePixel(screen, 8, 8);
  Screenshot(screen, "installed-show");
  for (HWND w : WindowsOf(show.Id())) PostMessageA(w, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(show.WaitExit(10s), 0);
  DeleteFileA((SystemFolder() + "\\" + name + ".scr").c_str());
  DeleteFileA((SystemFolder() + "\\" + name + ".mpf").c_str());
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kUninstall + name).c_str());
}

TEST(Maker, AFolderDroppedOnTheWindowAddsItsPicturesInNameOrder) {
  Folder work("maker drop");
  const std::string photos = work / "Holiday";
  CreateDirectoryA(photos.c_str(), nullptr);
  for (const char* n : {"IMG_10.jpg", "IMG_2.JPG", "IMG_1.png", "notes.txt", "song.mp3"}) {
    WriteFileBytes(photos + "\\" + n, std::string(n).find(".png") != std::string::npos
                                          ? Bytes{0x89, 'P', 'N', 'G'}
                                          : test::PlainJpeg(64, 48, kBlue));
  }
  MakerHome home;
  Maker maker(home);
  ASSERT_NE(maker.window, nullptr);
  EXPECT_EQ(maker.Rows(id::SlideList), 0);
  ASSERT_TRUE(maker.Drop({photos}));
  ASSERT_TRUE(WaitUntil([&] { return maker.Rows(id::SlideList) == 3; }, 10s)) << maker.Rows(id::SlideList);
  EXPECT_EQ(maker.Column(id::SlideList, id::kColumnName),
            (std::vector<std::string>{"IMG_1.png", "IMG_2.JPG", "IMG_10.jpg"}));
  EXPECT_EQ(maker.Column(id::TrackList, 0), std::vector<std::string>{"song.mp3"});

  // A second drop of files goes after them; a file already there is not added twice.
  const std::string more = work / "more.jpg";
  WriteFileBytes(more, test::PlainJpeg(64, 48, kRed));
  ASSERT_TRUE(maker.Drop({more, photos + "\\IMG_2.JPG"}));
  ASSERT_TRUE(WaitUntil([&] { return maker.Rows(id::SlideList) == 4; }, 10s));
  EXPECT_EQ(maker.Cell(id::SlideList, 3, id::kColumnName), "more.jpg");
  ASSERT_TRUE(maker.WaitUntilRead());
  EXPECT_EQ(maker.Cell(id::SlideList, 0, id::kColumnNotes).rfind("Cannot be used: ", 0), 0u)
      << "the broken PNG is marked: " << maker.Cell(id::SlideList, 0, id::kColumnNotes);
  EXPECT_EQ(maker.Close(), 0);
}

// Keys pressed and released on the keyboard, each with its modifiers held.
struct Key {
  WORD key;
  std::vector<WORD> held = {};
};

void Press(const std::vector<Key>& keys) {
  std::vector<INPUT> inputs;
  auto add = [&](WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(in);
  };
  for (const Key& k : keys) {
    for (WORD m : k.held) add(m, false);
    add(k.key, false);
    add(k.key, true);
    for (auto m = k.held.rbegin(); m != k.held.rend(); ++m) add(*m, true);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The control of the Maker that has the keyboard focus.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

TEST(Maker, TheKeyboardAloneEditsTheListsAndReachesEveryCommand) {
  Folder work("maker keys");
  std::vector<std::string> photos;
  for (const char* n : {"c.jpg", "a.jpg", "b.jpg"}) {
    photos.push_back(work / n);
    WriteFileBytes(photos.back(), test::PlainJpeg(64, 48, kBlue));
  }
  MakerHome home;
  Maker maker(home, Joined(photos));
  ASSERT_NE(maker.window, nullptr);
  ASSERT_TRUE(maker.WaitUntilRead());
  SetForegroundWindow(maker.window);
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == maker.window; }, 5s)) << "the Maker never came to the front";
  const HWND slides = maker.Control(id::SlideList);
  EXPECT_EQ(FocusOf(maker.window), slides) << "the slides have the focus at the start";
  auto names = [&] { return maker.Column(id::SlideList, id::kColumnName); };
  using Names = std::vector<std::string>;

  // Tab goes on from the list to its first button; Shift+Tab comes back.
  Press({{VK_TAB}});
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(maker.window) == maker.Control(id::AddPictures); }, 5s))
      << GetDlgCtrlID(FocusOf(maker.window));
  Press({{VK_TAB, {VK_SHIFT}}});
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(maker.window) == slides; }, 5s)) << GetDlgCtrlID(FocusOf(maker.window));

  // Home selects the first slide, Delete removes it.
  Press({{VK_HOME}, {VK_DELETE}});
  EXPECT_TRUE(WaitUntil([&] { return names() == Names{"a.jpg", "b.jpg"}; }, 5s)) << names().size();
  // Ctrl+Down moves the selected slide down, Alt+N sorts by name.
  Press({{VK_HOME}, {VK_DOWN, {VK_CONTROL}}});
  EXPECT_TRUE(WaitUntil([&] { return names() == Names{"b.jpg", "a.jpg"}; }, 5s)) << names().front();
  Press({{'N', {VK_MENU}}});
  EXPECT_TRUE(WaitUntil([&] { return names() == Names{"a.jpg", "b.jpg"}; }, 5s)) << names().front();
  // Ctrl+I opens the installer's dialog, Escape closes it again.
  Press({{'I', {VK_CONTROL}}});
  const HWND dialog = maker.WaitForWindowTitled(id::kInstallerClass);
  ASSERT_NE(dialog, nullptr) << "Ctrl+I opened no installer dialog";
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == dialog; }, 5s));
  Press({{VK_ESCAPE}});
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }, 5s)) << "Escape left the dialog open";
  EXPECT_EQ(maker.Close(), 0);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A photo's worth of pixels that compresses well: decoding costs what a
// photo's does, while the files stay small on disk.
Bytes SmoothPhoto(int width, int height) {
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.SetPixel(x, y, {static_cast<uint8_t>(x * 255 / width), static_cast<uint8_t>(y * 255 / height),
                              static_cast<uint8_t>((x / 64 + y / 64) % 2 ? 200 : 60)});
    }
  }
  return test::JpegOf(picture, {});
}

std::vector<std::string> NumberedCopies(const std::string& folder, const Bytes& photo, int count,
                                        const char* extension = "jpg") {
  CreateDirectoryA(folder.c_str(), nullptr);
  std::vector<std::string> paths;
  for (int i = 1; i <= count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "\\photo %03d.%s", i, extension);
    paths.push_back(folder + name);
    WriteFileBytes(paths.back(), photo);
  }
  return paths;
}

// A folder of 500 photos: every row is there at once, and the thumbnails come
// after it from the reading threads.
TEST(Maker, AFolderOf500PhotosListsAtOnceAndItsThumbnailsFollow) {
  Folder work("maker 500");
  const std::string photos = work / "photos";
  NumberedCopies(photos, SmoothPhoto(1600, 1200), 500);
  MakerHome home;
  const auto start = std::chrono::steady_clock::now();
  Maker maker(home, Quoted(photos));
  ASSERT_NE(maker.window, nullptr);
  const double shown = SecondsSince(start);
  ASSERT_TRUE(WaitUntil([&] { return maker.Rows(id::SlideList) == 500; }, 20s)) << maker.Rows(id::SlideList);
  const double listed = SecondsSince(start);
  const std::string statusWhenListed = maker.Status();
  ASSERT_TRUE(maker.WaitUntilRead(180s)) << maker.Status();
  const double read = SecondsSince(start);
  EXPECT_NE(statusWhenListed.find("reading the pictures"), std::string::npos)
      << "the list waited for the thumbnails: " << statusWhenListed;
  EXPECT_EQ(maker.Cell(id::SlideList, 499, id::kColumnSize), "1600 x 1200");
  std::printf("[ value ] 500 photos of 1600 x 1200: window %.2f s, list %.2f s, every thumbnail %.2f s after start "
              "(%.0f thumbnails per second)\n",
              shown, listed, read, 500 / std::max(read - listed, 0.001));
  EXPECT_EQ(maker.Close(), 0);
}

// A build of the 100 photos in work's folder "photos" by the Maker and by
// mpftool pack, timed one after the other, with the Maker's peak memory; the two
// packages must be the same.  around is the Maker's choice of what fills the
// screen around a photo, and aroundOption mpftool's.
void TimeABuildOf100Photos(const Folder& work, const std::vector<std::string>& paths, const std::string& what,
                           int around, const std::string& aroundOption) {
  MakerHome home;
  Maker maker(home, Quoted(work / "photos"));
  ASSERT_NE(maker.window, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return maker.Rows(id::SlideList) == 100; }, 20s));
  ASSERT_TRUE(maker.WaitUntilRead(900s));
  maker.Choose(id::Target, 1);  // 1920 x 1080
  maker.Choose(id::Around, around);
  const std::string made = work / "maker.mpf";
  maker.Click(id::SavePackage);
  ASSERT_TRUE(maker.AnswerFileDialog("Save package", made));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitUntil([&] { return maker.Status().rfind("Saved", 0) == 0; }, 1800s)) << maker.Status();
  const double makerSeconds = SecondsSince(start);
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(maker.handle, &memory, sizeof memory);
  EXPECT_EQ(maker.Close(), 0);
  std::printf("[ value ] 100 %s: the Maker %.1f s\n", what.c_str(), makerSeconds);

  const std::string reference = work / "mpftool.mpf";
  const auto toolStart = std::chrono::steady_clock::now();
  ASSERT_EQ(RunMpftool("pack " + Quoted(reference) + " --fit 1920x1080 " + aroundOption + " --motion gentle " +
                           Joined(paths),
                       1800s),
            0);
  const double toolSeconds = SecondsSince(toolStart);
  EXPECT_TRUE(ReadFileBytes(made) == ReadFileBytes(reference));
  std::printf("[ value ] 100 %s to 1920 x 1080: the Maker %.1f s, mpftool pack %.1f s (%+.0f %%); "
              "the Maker's peak working set %.0f MiB\n",
              what.c_str(), makerSeconds, toolSeconds, 100 * (makerSeconds - toolSeconds) / toolSeconds,
              memory.PeakWorkingSetSize / 1048576.0);
}

// Figures, not a check for every run (set MAKER_FIGURES=1): 100 photos of
// 24 megapixels fitted to 1920 x 1080 on black.
TEST(Maker, FiguresOfABuildOf100PhotosOf24Megapixels) {
  if (std::getenv("MAKER_FIGURES") == nullptr) GTEST_SKIP() << "MAKER_FIGURES is not set";
  Folder work("maker figures");
  TimeABuildOf100Photos(work, NumberedCopies(work / "photos", SmoothPhoto(6000, 4000), 100),
                        "photos of 6000 x 4000", 0, "");
}

// The same with a phone's photo (set MAKER_FIGURES_HEIC to a HEIC file, as a
// Windows path, made on the build machine: this build reads HEIC but does not
// write it), each on its blurred copy.
TEST(Maker, FiguresOfABuildOf100HeicPhotosOnABlurredBackdrop) {
  const char* heic = std::getenv("MAKER_FIGURES_HEIC");
  if (heic == nullptr) GTEST_SKIP() << "MAKER_FIGURES_HEIC is not set";
  Folder work("maker heic figures");
  TimeABuildOf100Photos(work, NumberedCopies(work / "photos", ReadFileBytes(heic), 100, "heic"),
                        std::string("HEIC photos like ") + heic, 1, "--around blur");
}

// The share of the pixels of a picture near a colour.
double Share(const Bitmap& picture, Color colour) {
  size_t alike = 0;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Color c = picture.Pixel(x, y);
      alike += std::abs(c.R - colour.R) < 40 && std::abs(c.G - colour.G) < 40 && std::abs(c.B - colour.B) < 40;
    }
  }
  return static_cast<double>(alike) / (static_cast<double>(picture.Width()) * picture.Height());
}

TEST(Maker, TheEffectPreviewPlaysTheEffectBetweenTheFirstTwoSlides) {
  Folder work("maker preview");
  const std::string blue = work / "a blue.jpg", red = work / "b red.jpg";
  WriteFileBytes(blue, test::PlainJpeg(640, 480, kBlue));
  WriteFileBytes(red, test::PlainJpeg(640, 480, kRed));
  MakerHome home;
  Maker maker(home, Joined({blue, red}));
  ASSERT_NE(maker.window, nullptr);
  ASSERT_TRUE(maker.WaitUntilRead());
  maker.ShowPage(1);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(maker.Control(id::EffectsPage)) != FALSE; }, 5s));
  // Effect 58, a curve from the left: 21 frames of 60 ms.
  maker.SetRowState(id::EffectList, 57, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  const HWND pane = maker.Control(id::Preview);
  // Mid-transition both slides show, and the new slide grows from one frame to
  // a later one.  The pane plays the effect over and over: a picture that shows
  // only one slide lies between two runs, and one with less red than the first
  // picture taken belongs to a new run, which then starts the comparison afresh.
  Bitmap first, second;
  auto both = [](const Bitmap& b) { return Share(b, kBlue) > 0.05 && Share(b, kRed) > 0.05; };
  bool haveFirst = false;
  const bool grew = WaitUntil(
      [&] {
        Bitmap now = CaptureWindow(pane);
        if (!both(now)) {
          haveFirst = false;
          return false;
        }
        if (haveFirst && Share(now, kRed) > Share(first, kRed) + 0.02) {
          second = std::move(now);
          return true;
        }
        if (!haveFirst || Share(now, kRed) < Share(first, kRed)) {
          first = std::move(now);
          haveFirst = true;
        }
        return false;
      },
      30s);
  Screenshot(CaptureWindow(maker.window), "preview");
  ASSERT_TRUE(grew) << "never two pictures of one run of the effect with the new slide grown: blue "
                    << Share(first, kBlue) << ", red " << Share(first, kRed);
  Screenshot(first, "preview-pane-1");
  Screenshot(second, "preview-pane-2");

  // The whole show in the pane: the slide thread shows the slides in turn, each
  // for the interval (5 s), where the effect's loop holds the second slide for
  // less than a second.
  maker.Click(id::WholeShow);
  ASSERT_TRUE(PostedMessagesHandled(maker.window, 10s));
  EXPECT_TRUE(maker.Checked(id::WholeShow));
  // The loop may still run a moment after the click and show its red for a
  // while, so it is the second slide held 1.6 s without a break that tells the show.
  auto redSince = std::chrono::steady_clock::now();
  bool showingRed = false;
  const bool heldRed = WaitUntil(
      [&] {
        // The slide as the build makes it: the red photo in the middle (640 x 480
        // of the screen's 1024 x 768), its blurred copy around it.
        const Bitmap shown = CaptureWindow(pane);
        const bool now = Share(shown, kRed) > 0.3 && Share(shown, kRed) < 0.5 && Share(shown, kBlue) < 0.01;
        if (now && !showingRed) redSince = std::chrono::steady_clock::now();
        showingRed = now;
        return showingRed && std::chrono::steady_clock::now() - redSince >= 1600ms;
      },
      60s);
  EXPECT_TRUE(heldRed) << "the pane never held the second slide for 1.6 s: it still plays the effect, not the show";

  // The full-screen preview: the real engine's show of this package, and the
  // Maker back when it ends.
  maker.Click(id::FullScreen);
  HWND show = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (show = FindWindowA("PavonixFullScreen", nullptr)) != nullptr; }, 30s))
      << maker.Status();
  EXPECT_FALSE(IsWindowEnabled(maker.window)) << "the Maker waits for the show";
  // The first slide as built: the blue photo in the middle, its blurred copy around.
  Bitmap screen;
  const bool firstShown = WaitUntil(
      [&] {
        screen = CaptureScreen();
        const Color corner = screen.Pixel(8, 8);
        return Share(screen, kBlue) > 0.3 && Share(screen, kBlue) < 0.5 && corner.B > 20 && corner.B > corner.R;
      },
      20s);
  EXPECT_TRUE(firstShown) << "the full-screen show never showed the first slide: the corner "
                          << DescribePixel(screen, 8, 8);
  PostMessageA(show, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(maker.window) != FALSE; }, 15s)) << "the Maker never came back";
  EXPECT_EQ(maker.Close(), 0);
}

TEST(Maker, FullScreenPreviewsAndDeadMakersLeaveNothingInTheTemporaryFolder) {
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(sizeof temp, temp);
  const std::string base = std::string(temp) + "Pavonix Maker ";
  // What a Maker that was killed left: its process is gone.
  DWORD deadId = 0;
  {
    Process ended(Quoted(ProgramFromEnvironment("MPFTOOL_EXE")) + " --version");
    deadId = ended.Id();
    ASSERT_EQ(ended.WaitExit(30s), 0);
  }
  const std::string dead = base + std::to_string(deadId);
  ASSERT_TRUE(CreateDirectoryA(dead.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((dead + "\\preview-1").c_str(), nullptr));
  WriteFileBytes(dead + "\\preview-1\\Pavonix Maker preview.mpf", Bytes(1000, 1));
  WriteFileBytes(dead + "\\in use", {});
  // The folder of a Maker that runs: its "in use" file is held open.
  const std::string alive = base + std::to_string(GetCurrentProcessId()) + "-7";
  ASSERT_TRUE(CreateDirectoryA(alive.c_str(), nullptr));
  const HANDLE held = CreateFileA((alive + "\\in use").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  Folder work("maker temporary");
  const std::string photo = work / "blue.jpg";
  WriteFileBytes(photo, test::PlainJpeg(640, 480, kBlue));
  MakerHome home;
  Maker maker(home, Quoted(photo));
  ASSERT_NE(maker.window, nullptr);
  EXPECT_FALSE(FolderExists(dead)) << "the dead Maker's folder stays";
  EXPECT_TRUE(FileExists(alive + "\\in use")) << "a running Maker's folder went";
  CloseHandle(held);
  DeleteFileA((alive + "\\in use").c_str());
  RemoveDirectoryA(alive.c_str());

  const std::string own = base + std::to_string(maker.process.Id());
  ASSERT_TRUE(maker.WaitUntilRead());
  const auto previews = [&] {
    std::vector<std::string> found;
    for (const std::string& name : FolderNames(own)) {
      if (name.rfind("preview", 0) == 0) found.push_back(name);
    }
    return found;
  };
  for (int round = 0; round < 2; ++round) {
    maker.Click(id::FullScreen);
    HWND show = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (show = FindWindowA("PavonixFullScreen", nullptr)) != nullptr; }, 30s))
        << maker.Status();
    EXPECT_EQ(previews().size(), 1u) << "the show's package and engine lie in the work folder while it runs";
    PostMessageA(show, WM_KEYDOWN, VK_SPACE, 0);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(maker.window) != FALSE; }, 15s)) << "the Maker never came back";
    EXPECT_TRUE(previews().empty()) << "round " << round << ": the ended show's files stay: " << previews().front();
  }
  EXPECT_EQ(maker.Close(), 0);
  EXPECT_FALSE(FolderExists(own));
}

TEST(Maker, CancelDuringABuildOf200PhotosLeavesNothingBehind) {
  Folder work("maker cancel");
  const std::string photos = work / "photos";
  CreateDirectoryA(photos.c_str(), nullptr);
  const Bytes photo = test::CameraJpeg(2400, 1800, {120, 90, 60}, test::CameraExif{false, 1});
  for (int i = 0; i < 200; ++i) {
    char n[32];
    std::snprintf(n, sizeof n, "\\photo%03d.jpg", i);
    WriteFileBytes(photos + n, photo);
  }
  const std::string target = work / "empty";
  CreateDirectoryA(target.c_str(), nullptr);
  MakerHome home;
  Maker maker(home, Quoted(photos));
  ASSERT_NE(maker.window, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return maker.Rows(id::SlideList) == 200; }, 20s));
  maker.Choose(id::Target, 1);
  maker.Click(id::MakeInstaller);
  const HWND dialog = maker.WaitForWindowTitled(id::kInstallerClass);
  ASSERT_NE(dialog, nullptr);
  SendMessageTimeoutA(DescendantWithId(dialog, id::Folder), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(target.c_str()),
                      SMTO_ABORTIFHUNG, 5000, nullptr);
  PostMessageA(DescendantWithId(dialog, IDOK), BM_CLICK, 0, 0);
  // Part way through, Cancel.
  DWORD_PTR position = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        SendMessageTimeoutA(maker.Control(id::Progress), PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 2000, &position);
        return position >= 5;
      },
      60s))
      << maker.Status();
  EXPECT_LT(position, 200u);
  EXPECT_TRUE(IsWindowVisible(maker.Control(id::CancelBuild)));
  maker.Click(id::CancelBuild);
  ASSERT_TRUE(WaitUntil([&] { return maker.Status() == "Cancelled: nothing was written."; }, 60s)) << maker.Status();
  // The list goes on reading the pictures that the build had paused; the news
  // that the cancel worked stays on the status line meanwhile.
  for (int i = 0; i < 20; ++i) {
    Sleep(100);
    ASSERT_EQ(maker.Status(), "Cancelled: nothing was written.") << "after " << (i + 1) * 100 << " ms";
  }
  EXPECT_TRUE(FolderNames(target).empty()) << "the chosen folder stays empty";
  EXPECT_EQ(FolderNames(work.Path()), (std::vector<std::string>{"empty", "photos"})) << "no temporary file or folder stays";
  EXPECT_EQ(FolderNames(photos).size(), 200u);
  EXPECT_FALSE(IsWindowVisible(maker.Control(id::CancelBuild)));
  EXPECT_TRUE(maker.Enabled(id::MakeInstaller));
  maker.Close();
}

TEST(Maker, AnEditMadeWhileABuildRunsStaysUnsavedAndNoPackageOpensMeanwhile) {
  Folder work("maker revision");
  const std::string photos = work / "photos";
  CreateDirectoryA(photos.c_str(), nullptr);
  const Bytes photo = test::CameraJpeg(2400, 1800, {90, 120, 60}, test::CameraExif{false, 1});
  for (int i = 0; i < 60; ++i) {
    char n[32];
    std::snprintf(n, sizeof n, "\\photo%03d.jpg", i);
    WriteFileBytes(photos + n, photo);
  }
  const std::string other = work / "other.mpf";
  WriteFileBytes(other, Bytes(200, 0));
  MakerHome home;
  Maker maker(home, Quoted(photos));
  ASSERT_NE(maker.window, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return maker.Rows(id::SlideList) == 60; }, 20s));
  maker.Choose(id::Target, 1);
  maker.Click(id::SavePackage);
  ASSERT_TRUE(maker.AnswerFileDialog("Save package", work / "show.mpf"));
  ASSERT_TRUE(WaitUntil([&] { return maker.Status().rfind("Saving the package: slide", 0) == 0; }, 60s))
      << maker.Status();

  // The interval changed while the build runs (the status, set on the same
  // thread, proves that the build had not ended when the edit was taken).
  maker.SetText(id::Interval, "12");
  ASSERT_EQ(maker.Status().rfind("Saving the package", 0), 0u) << "the build ended too soon: " << maker.Status();
  // Ctrl+O and a dropped package are both refused while the build runs.
  PostMessageA(maker.window, WM_COMMAND, MAKEWPARAM(id::OpenPackage, 1), 0);
  const MessageBox byKey = WaitForMessageBox(maker.process.Id(), 10s);
  EXPECT_EQ(byKey.text.rfind("A package cannot be opened while a build runs", 0), 0u) << byKey.text;
  if (byKey.hwnd != nullptr) PressButton(byKey, byKey.buttons.size() == 1 ? byKey.buttons[0] : "&No");
  ASSERT_TRUE(WaitUntil([&] { return byKey.hwnd == nullptr || !IsWindow(byKey.hwnd); }, 5s));
  if (maker.Status().rfind("Saving the package", 0) == 0) {
    maker.Drop({other});
    const MessageBox byDrop = WaitForMessageBox(maker.process.Id(), 10s);
    EXPECT_EQ(byDrop.text.rfind("A package cannot be opened while a build runs", 0), 0u) << byDrop.text;
    if (byDrop.hwnd != nullptr) PressButton(byDrop, byDrop.buttons.size() == 1 ? byDrop.buttons[0] : "&No");
  }

  ASSERT_TRUE(WaitUntil([&] { return maker.Status().rfind("Saved show.mpf", 0) == 0; }, 120s)) << maker.Status();
  EXPECT_EQ(maker.Rows(id::SlideList), 60) << "no package took the place of the list";
  // The package holds the interval it was started with; the edit is not saved.
  PostMessageA(maker.window, WM_CLOSE, 0, 0);
  const MessageBox question = WaitForMessageBox(maker.process.Id(), 10s);
  EXPECT_EQ(question.text.rfind("Close the Maker? The pictures and settings have not been saved", 0), 0u)
      << "the edit made during the build counts as saved";
  if (question.hwnd != nullptr) PressButton(question, "&Yes");
  EXPECT_EQ(maker.process.WaitExit(15s), 0);
}

// A wave file of silence, 16-bit mono at 22050 Hz.
Bytes SilentWave(int seconds) {
  const uint32_t data = static_cast<uint32_t>(seconds) * 22050 * 2;
  Bytes wave;
  const auto text = [&](const char* t) { wave.insert(wave.end(), t, t + 4); };
  const auto number = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) wave.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  text("RIFF");
  number(36 + data, 4);
  text("WAVE");
  text("fmt ");
  number(16, 4);
  number(1, 2);          // PCM
  number(1, 2);          // mono
  number(22050, 4);      // samples a second
  number(22050 * 2, 4);  // bytes a second
  number(2, 2);
  number(16, 2);
  text("data");
  number(data, 4);
  wave.resize(wave.size() + data, 0);
  return wave;
}

TEST(MakerMusic, TheSecondTrackPlaysToItsEndAfterTheFirstIsLeft) {
  if (waveOutGetNumDevs() == 0) GTEST_SKIP() << "no sound device (wine_e2e_maker_music brings one)";
  Folder work("maker music");
  const std::string first = work / "first.wav", second = work / "second.wav";
  WriteFileBytes(first, SilentWave(5));
  WriteFileBytes(second, SilentWave(5));
  MakerHome home;
  Maker maker(home, Joined({first, second}));
  ASSERT_NE(maker.window, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return maker.Rows(id::TrackList) == 2; }, 10s));
  maker.SetRowState(id::TrackList, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  maker.Click(id::Play);
  ASSERT_TRUE(WaitUntil([&] { return maker.Status() == "Playing first.wav..."; }, 10s)) << maker.Status();
  // The second track, played while the first still plays: the first's player
  // is closed, and its report of that comes while the second plays.
  maker.SetRowState(id::TrackList, 0, 0, LVIS_SELECTED);
  maker.SetRowState(id::TrackList, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  maker.Click(id::Play);
  ASSERT_TRUE(WaitUntil([&] { return maker.Status() == "Playing second.wav..."; }, 10s)) << maker.Status();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitUntil([&] { return !maker.Enabled(id::Stop); }, 30s)) << "the second track never ended";
  const auto played = std::chrono::steady_clock::now() - started;
  // A track of five seconds plays no faster than in real time.
  EXPECT_GE(played, 4s) << "the second track stopped after "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(played).count() << " ms";
  std::printf("[ value ] the second track played %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(played).count()));
  EXPECT_EQ(maker.Status(), "0 slides, 2 tracks");
  EXPECT_EQ(maker.Close(), 0);
}

TEST(Maker, OpeningALargePackageShowsItsProgressAndCanBeCancelled) {
  Folder work("maker open large");
  const Bytes photo = test::CameraJpeg(2400, 1800, {60, 90, 120}, test::CameraExif{false, 1});
  std::vector<std::string> photos;
  for (int i = 0; i < 120; ++i) {
    photos.push_back(work / ("p" + std::to_string(i) + ".jpg"));
    WriteFileBytes(photos.back(), photo);
  }
  const std::string package = work / "large.mpf";
  ASSERT_EQ(RunMpftool("pack " + Quoted(package) + " " + Joined(photos)), 0);
  MakerHome home;
  Maker maker(home);
  ASSERT_NE(maker.window, nullptr);
  const std::string own = [&] {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(sizeof temp, temp);
    return std::string(temp) + "Pavonix Maker " + std::to_string(maker.process.Id());
  }();
  const auto opened = [&] {
    std::vector<std::string> found;
    for (const std::string& name : FolderNames(own)) {
      if (name.rfind("package", 0) == 0) found.push_back(name);
    }
    return found;
  };

  maker.Click(id::OpenPackage);
  ASSERT_TRUE(maker.AnswerFileDialog("Open package", package));
  ASSERT_TRUE(WaitUntil([&] { return maker.Status().rfind("Opening large.mpf: checking slide", 0) == 0; }, 30s))
      << maker.Status();
  // The window answers while the slides are checked.
  DWORD_PTR answer = 0;
  EXPECT_NE(SendMessageTimeoutA(maker.window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer), 0);
  EXPECT_TRUE(IsWindowVisible(maker.Control(id::CancelBuild)));
  EXPECT_FALSE(maker.Enabled(id::SavePackage));
  maker.Click(id::CancelBuild);
  ASSERT_TRUE(WaitUntil([&] { return maker.Status() == "Cancelled: large.mpf was not opened."; }, 30s))
      << maker.Status();
  EXPECT_EQ(maker.Rows(id::SlideList), 0);
  EXPECT_TRUE(opened().empty()) << "the cancelled opening leaves its files: " << opened().front();
  EXPECT_TRUE(maker.Enabled(id::SavePackage));

  // Opened to its end, the package takes the list.
  maker.Click(id::OpenPackage);
  ASSERT_TRUE(maker.AnswerFileDialog("Open package", package));
  ASSERT_TRUE(WaitUntil([&] { return maker.Rows(id::SlideList) == 120; }, 120s)) << maker.Status();
  EXPECT_EQ(WindowText(maker.window), "large.mpf - Pavonix Maker");
  EXPECT_EQ(opened().size(), 1u);
  EXPECT_EQ(maker.CloseWithoutQuestion(), 0);
}

TEST(Maker, APackageMadeByMpftoolOpensAndSavesBackByteForByte) {
  Folder work("maker open");
  std::vector<std::string> inputs;
  inputs.push_back(work / "tune.mp3");
  CopyFileOrFail(ProgramFromEnvironment("TEST_DATA") + "\\music\\tone-22050-stereo-1s.mp3", inputs.back());
  for (int i = 0; i < 3; ++i) {
    std::string name = "p";
    name += std::to_string(i);
    inputs.push_back(work / (name + ".jpg"));
    WriteFileBytes(inputs.back(), test::PlainJpeg(800 + 16 * i, 600, {static_cast<uint8_t>(60 * i), 100, 200}));
  }
  const std::string package = work / "show.mpf";
  ASSERT_EQ(RunMpftool("pack " + Quoted(package) + " --interval 17 --order random --effects 1101 --fit 800x600 " +
                       Joined(inputs)),
            0);
  MakerHome home;
  Maker maker(home);
  ASSERT_NE(maker.window, nullptr);
  maker.Click(id::OpenPackage);
  ASSERT_TRUE(maker.AnswerFileDialog("Open package", package));
  ASSERT_TRUE(WaitUntil([&] { return maker.Rows(id::SlideList) == 3 && maker.Rows(id::TrackList) == 1; }, 10s));
  EXPECT_EQ(maker.Text(id::Interval), "17");
  EXPECT_TRUE(maker.Checked(id::Random));
  EXPECT_EQ(WindowText(maker.window), "show.mpf - Pavonix Maker");
  ASSERT_TRUE(maker.WaitUntilRead());

  const std::string saved = work / "saved.mpf";
  maker.Click(id::SavePackage);
  ASSERT_TRUE(maker.AnswerFileDialog("Save package", saved));
  ASSERT_TRUE(WaitUntil([&] { return maker.Status().rfind("Saved saved.mpf", 0) == 0; }, 30s)) << maker.Status();
  EXPECT_TRUE(ReadFileBytes(saved) == ReadFileBytes(package)) << "the package saved again differs";
  EXPECT_EQ(maker.CloseWithoutQuestion(), 0) << "an opened package saved leaves nothing unsaved";
}

}  // namespace
}  // namespace pavonix::e2e
