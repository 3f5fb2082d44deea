// The real pavonix-maker.exe under Wine: every kind of bad input gets its
// message, and the list and the files stay as they were; and the window with
// twelve photos, looked at (at the prefix's DPI: 96, and 144 in the DPI run).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "maker/maker_ids.h"
#include "tests/unit/maker_support.h"
#include "tests/wine/e2e_maker_support_win32.h"

namespace pavonix::e2e {
namespace {

namespace id = maker_ids;
using test::Bytes;

// Window positions of another process are read in physical pixels.
[[maybe_unused]] const bool kDpiAware = MakeTestDpiAware();

// A Linux command, run as Wine runs Linux programs.  (Wine does not hand the
// program's exit code on: the caller checks the effect.)
int RunLinux(const std::string& program, const std::string& arguments) {
  std::string line = program + " " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  const std::string exe = "Z:" + program;
  std::string windowsExe = exe;
  std::replace(windowsExe.begin(), windowsExe.end(), '/', '\\');
  if (!CreateProcessA(windowsExe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return -1;
  }
  WaitForSingleObject(info.hProcess, 20000);
  DWORD code = 1;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return static_cast<int>(code);
}

std::string UnixName(const std::string& path) {
  using UnixNameFn = char*(CDECL*)(const WCHAR*);
  static const auto unixName = reinterpret_cast<UnixNameFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  std::wstring wide(path.size() + 1, L'\0');
  wide.resize(static_cast<size_t>(
      MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), static_cast<int>(wide.size()))));
  char* name = unixName != nullptr ? unixName(wide.c_str()) : nullptr;
  if (name == nullptr) return {};
  const std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// A small file system of its own, mounted on a folder and filled: a full disk.
class FullDisk {
 public:
  explicit FullDisk(const std::string& folder) : unix_(UnixName(folder)) {
    if (unix_.empty()) return;
    RunLinux("/usr/bin/mount", "-t tmpfs -o size=64k tmpfs \"" + unix_ + "\"");
    // Wine gives no handle to wait on for a Linux program: the mount is waited
    // for where the system lists it.
    if (!WaitUntil([&] { return Listed(); }, 10s)) return;
    // Filled to the last byte; a folder on the big disk would take the whole megabyte.
    const HANDLE filler = CreateFileA((folder + "\\filler").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                      nullptr);
    if (filler == INVALID_HANDLE_VALUE) return;
    const std::vector<char> piece(4096, 0);
    size_t written = 0;
    DWORD done = 0;
    while (written < 1024 * 1024 && WriteFile(filler, piece.data(), static_cast<DWORD>(piece.size()), &done, nullptr) &&
           done == piece.size()) {
      written += done;
    }
    CloseHandle(filler);
    full_ = written < 1024 * 1024;
  }
  ~FullDisk() {
    if (unix_.empty()) return;
    RunLinux("/usr/bin/umount", "\"" + unix_ + "\"");
    WaitUntil([&] { return !Listed(); }, 10s);
  }
  bool Full() const { return full_; }

 private:
  // Whether the system lists a file system mounted on the folder: by the end of
  // its path (the list has the path with Wine's links followed, and blanks
  // written as \040).
  bool Listed() const {
    std::string tail = unix_.substr(unix_.rfind('/', unix_.rfind('/') - 1));
    for (size_t at; (at = tail.find(' ')) != std::string::npos;) tail.replace(at, 1, "\\040");
    const Bytes mounts = ReadFileBytes("Z:\\proc\\mounts");
    return std::string(mounts.begin(), mounts.end()).find(tail + " tmpfs ") != std::string::npos;
  }
  std::string unix_;
  bool full_ = false;
};

// Presses OK on the Maker's next message and gives its text.
std::string NextMessage(const Maker& maker, std::chrono::milliseconds timeout = 30s) {
  const MessageBox box = WaitForMessageBox(maker.process.Id(), timeout);
  if (box.hwnd == nullptr) return "(no message)";
  PressButton(box, "OK");
  WaitUntil([&] { return !IsWindow(box.hwnd); }, 5s);
  return box.caption + ": " + box.text;
}

TEST(MakerInputs, EveryBadInputIsToldAndChangesNothing) {
  Folder work("maker bad inputs");
  const std::string good = work / "good.jpg";
  const Bytes goodBytes = test::PlainJpeg(320, 240, {10, 200, 10});
  WriteFileBytes(good, goodBytes);
  // A photo's worth of detail, so that half of the file is still much data.
  Bitmap detail(640, 480);
  uint32_t seed = 12345;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      seed = seed * 1103515245u + 12345u;
      detail.SetPixel(x, y, {static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16),
                             static_cast<uint8_t>(x)});
    }
  }
  Bytes cut = test::JpegOf(detail, {});
  cut.resize(cut.size() / 2);
  const std::string truncated = work / "cut.jpg";
  WriteFileBytes(truncated, cut);
  // 40000 x 40000 pixels declared in 600 bytes.
  Bytes huge = test::PlainJpeg(16, 16, {0, 0, 0});
  for (size_t i = 2; i + 8 < huge.size(); ++i) {
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 7] = 40000 >> 8;
      huge[i + 6] = huge[i + 8] = 40000 & 0xFF;
      break;
    }
  }
  huge.resize(600, 0);
  const std::string giant = work / "giant.jpg";
  WriteFileBytes(giant, huge);
  Bytes damagedBytes = goodBytes;
  damagedBytes[4] ^= 0xFF;  // the first segment's length
  const std::string damaged = work / "damaged.jpg";
  WriteFileBytes(damaged, damagedBytes);
  // A package mpftool check refuses: its slide's payload cut off.
  const std::string broken = work / "broken.mpf";
  {
    Process pack("\"" + ProgramFromEnvironment("MPFTOOL_EXE") + "\" pack " + Quoted(broken) + " " + Quoted(good));
    ASSERT_EQ(pack.WaitExit(60s), 0);
    Bytes package = ReadFileBytes(broken);
    package.resize(package.size() - 100);
    WriteFileBytes(broken, package);
  }
  const std::vector<std::string> files = FolderNames(work.Path());
  std::vector<Bytes> contents;
  for (const std::string& f : files) contents.push_back(ReadFileBytes(work / f));

  MakerHome home;
  Maker maker(home, Quoted(good) + " " + Quoted(truncated) + " " + Quoted(giant) + " " + Quoted(damaged) + " " +
                        Quoted(broken));
  ASSERT_NE(maker.window, nullptr);
  // The package that check refuses: its problems, and the list as it was.
  const std::string refused = NextMessage(maker);
  EXPECT_EQ(refused.rfind("Error: " + broken + " cannot be opened: mpftool check finds these problems in it:", 0), 0u)
      << refused;
  EXPECT_NE(refused.find("slide 0: "), std::string::npos) << refused;
  ASSERT_TRUE(maker.WaitUntilRead());
  const std::vector<std::string> names{"good.jpg", "cut.jpg", "giant.jpg", "damaged.jpg"};
  EXPECT_EQ(maker.Column(id::SlideList, id::kColumnName), names);
  // Pictures that cannot be read stay in the list, marked, with the reason.
  EXPECT_EQ(maker.Cell(id::SlideList, 0, id::kColumnNotes), "");
  EXPECT_EQ(maker.Cell(id::SlideList, 1, id::kColumnNotes),
            "Cannot be used: the file is cut short: the end of the picture is missing");
  EXPECT_EQ(maker.Cell(id::SlideList, 2, id::kColumnNotes),
            "Cannot be used: JPEG image too large: 40000 x 40000 pixels");
  EXPECT_EQ(maker.Cell(id::SlideList, 3, id::kColumnNotes).rfind("Cannot be used: a damaged JPEG picture", 0), 0u)
      << maker.Cell(id::SlideList, 3, id::kColumnNotes);
  EXPECT_EQ(maker.Status(), "4 slides, 0 tracks; 3 pictures cannot be used");

  // A name bundle refuses, then a folder that is not empty: nothing is written.
  const std::string full = work / "not empty";
  CreateDirectoryA(full.c_str(), nullptr);
  WriteFileBytes(full + "\\mine.txt", Bytes{'m', 'i', 'n', 'e'});
  struct Case {
    const char* label;
    std::string name;
    std::string folder;
    std::string message;
  };
  const Case cases[] = {
      {"a dot", "Version 1.5", work / "new",
       "Error: This name cannot be used: The screensaver name holds '.'; the screensaver would look for its package "
       "under the name before the first dot and not find it."},
      {"a character file names cannot hold", "Sun?", work / "new",
       "Error: This name cannot be used: The screensaver name holds '?', which Windows file names cannot hold."},
      {"a device", "aux", work / "new", "Error: This name cannot be used: 'aux' names a device on Windows, not a file."},
      {"a folder that is not empty", "Fine Name", full,
       "Error: The folder " + full + " is not empty.\r\n\r\nChoose a new folder or an empty one, so that the "
       "installer's files do not mix with others."},
  };
  for (const Case& c : cases) {
    maker.Click(id::MakeInstaller);
    const HWND dialog = maker.WaitForWindowTitled(id::kInstallerClass);
    ASSERT_NE(dialog, nullptr) << c.label;
    SendMessageTimeoutA(DescendantWithId(dialog, id::Name), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.name.c_str()),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
    SendMessageTimeoutA(DescendantWithId(dialog, id::Folder), WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(c.folder.c_str()), SMTO_ABORTIFHUNG, 5000, nullptr);
    PostMessageA(DescendantWithId(dialog, IDOK), BM_CLICK, 0, 0);
    EXPECT_EQ(NextMessage(maker), c.message) << c.label;
    EXPECT_TRUE(IsWindowVisible(dialog)) << c.label << ": the dialog stays for another try";
    PostMessageA(DescendantWithId(dialog, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }, 5s)) << c.label;
  }
  EXPECT_EQ(FolderNames(full), std::vector<std::string>{"mine.txt"});

  // A disk that takes no new file, and one that is full.
  const std::string locked = work / "locked";
  CreateDirectoryA(locked.c_str(), nullptr);
  {
    ImmutableFile immutable(locked);
    ASSERT_TRUE(immutable.Ok()) << "chattr +i failed";
    maker.Click(id::SavePackage);
    ASSERT_TRUE(maker.AnswerFileDialog("Save package", locked + "\\show.mpf"));
    const std::string message = NextMessage(maker);
    EXPECT_EQ(message.rfind("Error: The package was not saved:\r\n\r\n" + locked + "\\show.mpf: cannot create", 0), 0u)
        << message;
  }
  EXPECT_TRUE(FolderNames(locked).empty());
  const std::string small = work / "small";
  CreateDirectoryA(small.c_str(), nullptr);
  {
    FullDisk disk(small);
    if (!disk.Full()) {
      if (std::getenv("CI") != nullptr) FAIL() << "no small file system for the full disk (mount failed)";
      std::printf("[ SKIPPED ] the full disk: mount is not allowed here\n");
    } else {
      const std::vector<std::string> before = FolderNames(small);
      // Pictures that fill more than the room left.
      maker.Click(id::SavePackage);
      ASSERT_TRUE(maker.AnswerFileDialog("Save package", small + "\\show.mpf"));
      const std::string message = NextMessage(maker);
      EXPECT_EQ(message, "Error: The package was not saved:\r\n\r\n" + small +
                             "\\show.mpf: cannot write the package (disk full?)")
          << message;
      EXPECT_EQ(FolderNames(small), before) << "no half-written file stays";
    }
  }

  // The list, the settings and every file as they were.
  EXPECT_EQ(maker.Column(id::SlideList, id::kColumnName), names);
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(ReadFileBytes(work / files[i]), contents[i]) << files[i];

  // A package saved leaves the unreadable pictures out, and says so.
  const std::string saved = work / "saved.mpf";
  maker.Click(id::SavePackage);
  ASSERT_TRUE(maker.AnswerFileDialog("Save package", saved));
  const std::string told = NextMessage(maker);
  EXPECT_EQ(told.rfind("Information: The package " + saved + " is saved.\r\n\r\nThese pictures cannot be read and "
                       "were left out:\r\ncut.jpg: the file is cut short",
                       0),
            0u)
      << told;
  EXPECT_NE(told.find("giant.jpg: JPEG image too large"), std::string::npos) << told;
  EXPECT_EQ(ReadFileBytes(saved).size() > 155, true);
  EXPECT_EQ(maker.Close(), 0);
}

// Whether the package holds the file's bytes as they are (a JPEG that needs
// neither fitting nor turning goes in unchanged).
bool Holds(const Bytes& package, const Bytes& file) {
  return std::search(package.begin(), package.end(), file.begin(), file.end()) != package.end();
}

TEST(MakerInputs, NamesInGreekCyrillicAndChineseComeInByEveryDoorAndBuild) {
  Folder work("maker names");
  const std::string folder = work / "Φωτογραφίες 照片";
  ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
  const std::vector<std::string> names{"Παραλία.jpg", "Пляж.jpg", "海滩.jpg"};
  std::vector<std::string> paths;
  std::vector<Bytes> jpegs;
  for (size_t i = 0; i < names.size(); ++i) {
    paths.push_back(folder + "\\" + names[i]);
    jpegs.push_back(test::PlainJpeg(320, 240, {static_cast<uint8_t>(40 + 80 * i), 120, 200}));
    WriteFileBytesUtf8(paths.back(), jpegs.back());
  }

  // The command line, a drop and Add pictures...
  MakerHome home;
  Maker maker(home, Quoted(paths[0]));
  ASSERT_NE(maker.window, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return maker.Rows(id::SlideList) == 1; }, 10s));
  ASSERT_TRUE(maker.Drop({paths[1]}));
  ASSERT_TRUE(WaitUntil([&] { return maker.Rows(id::SlideList) == 2; }, 10s));
  maker.Click(id::AddPictures);
  ASSERT_TRUE(maker.AnswerFileDialog("Add pictures", paths[2]));
  ASSERT_TRUE(WaitUntil([&] { return maker.Rows(id::SlideList) == 3; }, 10s));
  EXPECT_EQ(maker.Column(id::SlideList, id::kColumnName), names);
  ASSERT_TRUE(maker.WaitUntilRead());
  EXPECT_EQ(maker.Status(), "3 slides, 0 tracks");
  EXPECT_EQ(maker.Column(id::SlideList, id::kColumnSize), (std::vector<std::string>(3, "320 x 240")));

  // ... and the build, into a package whose name is Greek as well; with black
  // around them the pictures go in as they are.
  maker.Choose(id::Around, 0);
  const std::string saved = folder + "\\Παραλία.mpf";
  maker.Click(id::SavePackage);
  ASSERT_TRUE(maker.AnswerFileDialog("Save package", saved));
  ASSERT_TRUE(WaitUntil([&] { return maker.Status().rfind("Saved Παραλία.mpf", 0) == 0; }, 30s)) << maker.Status();
  const Bytes package = ReadFileBytesUtf8(saved);
  for (size_t i = 0; i < jpegs.size(); ++i) EXPECT_TRUE(Holds(package, jpegs[i])) << names[i];
  EXPECT_EQ(maker.CloseWithoutQuestion(), 0);

  // mpftool pack takes the same names from its command line.
  const std::string packed = folder + "\\Пляж.mpf";
  Process tool(Process::Utf8Line{Quoted(ProgramFromEnvironment("MPFTOOL_EXE")) + " pack " + Quoted(packed) + " " +
                                 Quoted(paths[0]) + " " + Quoted(paths[1]) + " " + Quoted(paths[2])});
  EXPECT_EQ(tool.WaitExit(60s), 0);
  const Bytes byTool = ReadFileBytesUtf8(packed);
  for (size_t i = 0; i < jpegs.size(); ++i) EXPECT_TRUE(Holds(byTool, jpegs[i])) << names[i];
  for (const std::string& p : paths) DeleteFileW(Wide(p).c_str());
  DeleteFileW(Wide(saved).c_str());
  DeleteFileW(Wide(packed).c_str());
  RemoveDirectoryW(Wide(folder).c_str());
}

TEST(MakerInputs, TheWindowWithTwelvePhotos) {
  Folder work("maker twelve");
  const Color colours[] = {{235, 206, 135}, {80, 127, 255},  {0, 215, 255},   {87, 139, 46},  {214, 112, 218},
                           {71, 99, 255},   {180, 130, 70},  {140, 230, 240}, {114, 128, 250}, {208, 224, 64},
                           {221, 160, 221}, {0, 140, 255}};
  std::vector<std::string> args;
  for (int i = 0; i < 12; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo %02d.jpg", i + 1);
    test::CameraExif exif;
    exif.orientation = i == 2 ? 6 : 1;  // one taken sideways
    // A stripe along the top: the right way up shows in the thumbnail.
    Bitmap picture(1600, 1200);
    picture.Fill(colours[i]);
    picture.FillRect({0, 0, 1600, 200}, Color{40, 40, 40});
    WriteFileBytes(work / name, test::JpegOf(picture, {{0xE1, test::CameraExifPayload(exif)}}));
    args.push_back(Quoted(work / name));
  }
  MakerHome home;
  std::string line;
  for (const std::string& a : args) line += (line.empty() ? "" : " ") + a;
  Maker maker(home, line);
  ASSERT_NE(maker.window, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return maker.Rows(id::SlideList) == 12; }, 10s));
  ASSERT_TRUE(maker.WaitUntilRead());
  const int dpi = ExpectedDpi();
  RECT client{};
  GetClientRect(maker.window, &client);
  EXPECT_EQ(client.right, MulDiv(960, dpi, 96));
  EXPECT_EQ(client.bottom, MulDiv(636, dpi, 96));
  // Every control lies within its parent: nothing is cut off by the window's edge.
  for (const int controlId : {id::SlideList, id::SortByDate, id::Stop, id::Pages, id::MakeInstaller, id::Status}) {
    RECT r{};
    GetWindowRect(maker.Control(controlId), &r);
    MapWindowPoints(nullptr, maker.window, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom) << controlId;
  }
  // The Show page's rows stand one below the other inside the page: the
  // pictures' choices inside their group, the note below it.
  const HWND page = maker.Control(id::ShowPage);
  RECT pageClient{};
  GetClientRect(page, &pageClient);
  auto placeOnPage = [&](int controlId) {
    RECT r{};
    GetWindowRect(maker.Control(controlId), &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT group = placeOnPage(id::PicturesGroup);
  int above = placeOnPage(id::PicturesGroup).top;
  for (const int controlId : {id::Target, id::Around, id::Caption, id::Motion, id::Upright, id::Quality}) {
    const RECT r = placeOnPage(controlId);
    EXPECT_GE(r.top, above) << controlId << " overlaps the row above it";
    EXPECT_TRUE(r.left > group.left && r.right < group.right && r.bottom < group.bottom) << controlId;
    // A drop-down list's window is its closed height.
    above = r.bottom;
  }
  const RECT note = placeOnPage(id::PicturesNote);
  EXPECT_GE(note.top, group.bottom);
  EXPECT_LE(note.bottom, pageClient.bottom);
  EXPECT_EQ(maker.Text(id::Around), "Blurred photo") << "the Maker's own layout";
  EXPECT_EQ(maker.Text(id::Caption), "None");
  EXPECT_EQ(maker.Text(id::Motion), "Gentle pan and zoom") << "new shows move gently";
  EXPECT_EQ(maker.Cell(id::SlideList, 2, id::kColumnNotes), "Scaled down to the screen; Turned upright");
  // A caption typed in place: F2 on the focused row, Enter keeps it.
  maker.SetRowState(id::SlideList, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  PostMessageA(maker.Control(id::SlideList), WM_KEYDOWN, VK_F2, 0);
  HWND edit = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (edit = FindWindowExA(maker.Control(id::SlideList), nullptr, "Edit", nullptr)) != nullptr; }, 10s))
      << "F2 opens no edit over the caption";
  SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Caf\u00E9 by the sea"), SMTO_ABORTIFHUNG, 5000, nullptr);
  PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(PostedMessagesHandled(maker.window, 10s));
  EXPECT_EQ(maker.Cell(id::SlideList, 1, id::kColumnCaption), "Caf\xC3\xA9 by the sea");
  PumpMessages(500ms);
  const Bitmap window = CaptureWindow(maker.window);
  const std::string dir = ProgramFromEnvironment("E2E_SCREENSHOT_DIR");
  if (!dir.empty()) SaveBitmap(window, dir + "\\maker-" + std::to_string(dpi) + "-window.bmp");
  EXPECT_EQ(maker.Close(), 0);
}

// Phones' photos in the list: HEIF read on the worker thread, each with its
// thumbnail, turned upright as the build turns it.
TEST(MakerInputs, HeifPhotosListWithTheirThumbnails) {
  Folder work("maker heif");
  const std::string data = ProgramFromEnvironment("TEST_DATA") + "\\pictures\\";
  std::string line;
  for (const char* name : {"quadrants.heic", "grid-turned.heic", "dated.heic"}) {
    CopyFileOrFail(data + name, work / name);
    line += (line.empty() ? "" : " ") + Quoted(work / name);
  }
  MakerHome home;
  Maker maker(home, line);
  ASSERT_NE(maker.window, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return maker.Rows(id::SlideList) == 3; }, 10s));
  ASSERT_TRUE(maker.WaitUntilRead());
  for (int row = 0; row < 3; ++row) {
    EXPECT_NE(maker.Cell(id::SlideList, row, id::kColumnSize), "") << row;
    EXPECT_EQ(maker.Cell(id::SlideList, row, id::kColumnNotes).find("Cannot be used"), std::string::npos) << row;
  }
  // Each row's thumbnail shows its photo: the photos' red quadrant appears in
  // three runs of lines down the thumbnails' column, one for each row.  The
  // thumbnails come after the rows are read and are painted when the list next
  // paints, so the list is captured until they show (a busy machine may take a
  // while).
  const int dpi = ExpectedDpi();
  const auto redRuns = [&] {
    const Bitmap list = CaptureWindow(maker.Control(id::SlideList));
    int runs = 0;
    bool inRun = false;
    for (int y = 0; y < list.Height(); ++y) {
      bool red = false;
      for (int x = 0; x < std::min(list.Width(), MulDiv(90, dpi, 96)) && !red; ++x) {
        const Color c = list.Pixel(x, y);
        red = c.R > 180 && c.G < 90 && c.B < 90;
      }
      runs += red && !inRun;
      inRun = red;
    }
    return runs;
  };
  int runs = 0;
  WaitUntil([&] { return (runs = redRuns()) == 3; }, 10s);
  EXPECT_EQ(runs, 3) << "a thumbnail for each photo";
  const std::string dir = ProgramFromEnvironment("E2E_SCREENSHOT_DIR");
  if (!dir.empty()) SaveBitmap(CaptureWindow(maker.window), dir + "\\maker-" + std::to_string(dpi) + "-heif-list.bmp");
  EXPECT_EQ(maker.Close(), 0);
}

// Every descendant's place in its parent.
BOOL CALLBACK AddPlace(HWND child, LPARAM places) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  (*reinterpret_cast<std::vector<std::pair<HWND, RECT>>*>(places)).emplace_back(child, r);
  return TRUE;
}

std::vector<std::pair<HWND, RECT>> Places(HWND top) {
  std::vector<std::pair<HWND, RECT>> places;
  EnumChildWindows(top, AddPlace, reinterpret_cast<LPARAM>(&places));
  return places;
}

// WM_DPICHANGED as the system sends it when the window moves to a monitor of
// another DPI: the new DPI and the window's suggested place, which lies in the
// receiver's memory.
void SendDpiChanged(const Maker& maker, int dpi, int clientWidth, int clientHeight) {
  RECT frame{}, client{};
  GetWindowRect(maker.window, &frame);
  GetClientRect(maker.window, &client);
  const int width = (frame.right - frame.left) - client.right + clientWidth;
  const int height = (frame.bottom - frame.top) - client.bottom + clientHeight;
  const RECT suggested{0, 0, width, height};
  RemoteMemory memory(maker.handle, sizeof suggested);
  memory.Write(&suggested, sizeof suggested);
  SendMessageTimeoutA(maker.window, 0x02E0, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(memory.Address()),
                      SMTO_ABORTIFHUNG, 10000, nullptr);
}

TEST(MakerInputs, TheWindowFollowsAChangeOfDpiAndComesBackWhereItWas) {
  Folder work("maker dpi");
  const std::string photo = work / "photo.jpg";
  WriteFileBytes(photo, test::PlainJpeg(800, 600, {30, 120, 200}));
  MakerHome home;
  Maker maker(home, Quoted(photo));
  ASSERT_NE(maker.window, nullptr);
  ASSERT_TRUE(maker.WaitUntilRead());
  const int dpi = ExpectedDpi();
  RECT client{};
  GetClientRect(maker.window, &client);
  const auto before = Places(maker.window);

  SendDpiChanged(maker, 144, MulDiv(960, 144, 96), MulDiv(636, 144, 96));
  PumpMessages(300ms);
  RECT large{};
  GetClientRect(maker.window, &large);
  // The window is at least the layout's size at 144 DPI; its frame there may be
  // larger than Wine draws it, so the client may exceed the suggestion by a few pixels.
  EXPECT_GE(large.right, MulDiv(960, 144, 96));
  EXPECT_GE(large.bottom, MulDiv(636, 144, 96));
  EXPECT_LE(large.right, MulDiv(960, 144, 96) + 16);
  EXPECT_LE(large.bottom, MulDiv(636, 144, 96) + 40);
  RECT button{};
  GetWindowRect(maker.Control(id::MakeInstaller), &button);
  MapWindowPoints(nullptr, maker.window, reinterpret_cast<POINT*>(&button), 2);
  EXPECT_EQ(button.right, large.right - MulDiv(8, 144, 96));
  EXPECT_EQ(button.right - button.left, MulDiv(124, 144, 96));
  EXPECT_EQ(button.bottom, large.bottom - MulDiv(8, 144, 96));

  SendDpiChanged(maker, dpi, client.right, client.bottom);
  PumpMessages(300ms);
  const auto after = Places(maker.window);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_TRUE(EqualRect(&after[i].second, &before[i].second))
        << ClassOf(before[i].first) << " " << GetDlgCtrlID(before[i].first);
  }
  EXPECT_EQ(maker.Close(), 0);
}

}  // namespace
}  // namespace pavonix::e2e
