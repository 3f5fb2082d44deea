/*
 * SaverComm is exercised over a MemoryFileAccess that refuses opens which conflict with the share
 * modes of open handles, so the tests hold files open to stand for other readers, writers and
 * players. The paths come from the engine path: the folder, the package named after the engine's
 * base name with .mpf, and a sound file mpfsound whose extension depends on the track's kind.
 * OpenPackage reads the header, LoadSlide finds a JPEG through the package's directory,
 * ExtractSoundTrack writes a track to its sound file, and SavePackageHeader rewrites the header in
 * place. Failures surface as EPavonixError messages, and the tests check that bitmaps and earlier
 * sound files survive them and that no handle stays open.
 */
#include <gtest/gtest.h>

#include <jerror.h>

#include <string>

#include "engine/package/errors.h"
#include "engine/package/memory_file_access.h"
#include "engine/package/saver_comm.h"
#include "tests/unit/package_support.h"
#include "tests/unit/test_support.h"

namespace pavonix {
namespace {

using test::Bytes;

const char* const kEngine = "C:\\Saver\\Ocean.scr";
const char* const kPackage = "C:\\Saver\\Ocean.mpf";

Bytes SolidJpeg(int width, int height) {
  test::JpegPlan plan;
  plan.width = width;
  plan.height = height;
  return test::MakeJpeg(plan);
}

// Byte i is seed + 7 i, wrapped to a byte: 3, 10, 17 and so on for seed 3. A shifted or cut copy
// therefore shows up as a mismatch.
Bytes Counting(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

// The error an operation raised, or "" when it raised none.
template <typename F>
std::string ErrorOf(F&& operation) {
  // Only EPavonixError is caught; any other exception escapes and fails the test.
  try {
    operation();
  } catch (const EPavonixError& e) {
    return e.what();
  }
  return "";
}

// The text EJPEG gives for a code without a message of its own, as the JPEG tests expect.
std::string JpegError(int code) { return "JPEG error #" + std::to_string(code); }

TEST(PackagePaths, FollowTheEnginePath) {
  struct Case {
    const char* enginePath;
    const char* folder;
    const char* package;
  };
  // The name is cut at the first dot of the file part, so Ocean.Waves gives Ocean.mpf and any
  // extension is replaced. Dots in folder names do not count.
  const Case cases[] = {
      {"C:\\Saver\\Ocean.Waves.scr", "C:\\Saver\\", "C:\\Saver\\Ocean.mpf"},
      {"C:\\Saver\\Ocean.exe", "C:\\Saver\\", "C:\\Saver\\Ocean.mpf"},
      {"C:\\Saver\\Ocean", "C:\\Saver\\", "C:\\Saver\\.mpf"},
      {"C:\\My.Shows\\Ocean.scr", "C:\\My.Shows\\", "C:\\My.Shows\\Ocean.mpf"},
      {"C:\\Ocean.scr", "C:\\", "C:\\Ocean.mpf"},
      {"C:Ocean.scr", "C:", "C:Ocean.mpf"},
      {"Ocean.scr", "", "Ocean.mpf"},
      {"", "", ".mpf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackageFolderOf(c.enginePath), c.folder) << c.enginePath;
    EXPECT_EQ(PackagePathOf(c.enginePath), c.package) << c.enginePath;
  }
}

TEST(PackagePaths, SoundFileSitsInThePackageFolder) {
  struct Case {
    const char* packagePath;
    uint16_t kind;
    const char* expected;
  };
  // Kind 7, like kind 0, gets .mp3; kind 1 gets .wav, 2 gets .mid and 3 gets .rmi. A UNC share
  // keeps its leading double backslash.
  const Case cases[] = {
      {"C:\\Saver\\Ocean.mpf", 2, "C:\\Saver\\mpfsound.mid"},
      {"C:\\Saver\\Ocean.mpf", 7, "C:\\Saver\\mpfsound.mp3"},
      {"C:\\Ocean.mpf", 0, "C:\\\\mpfsound.mp3"},
      {"C:Ocean.mpf", 1, "C:\\mpfsound.wav"},
      {"\\\\server\\share\\Ocean.mpf", 3, "\\\\server\\share\\mpfsound.rmi"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SoundFilePath(c.packagePath, c.kind), c.expected) << c.packagePath << " kind " << c.kind;
  }
}

TEST(PackagePaths, DoubleByteNamesAreCutByCharacter) {
  // 表 is 0x95 0x5C in Shift-JIS: its second byte is the byte of "\".
  const std::string hyo = "\x95\x5C";
  const std::string umi = "\x8A\x43";  // 海
  const LeadBytes shiftJis = LeadBytes::CodePage932();
  struct Case {
    const char* label;
    std::string enginePath;
    std::string folder;
    std::string package;
    std::string soundFile;  // of an mp3 track
  };
  // Every cut must treat 表 as one character; read as single bytes, the 0x5C inside it would end
  // the folder early.
  const Case cases[] = {
      {"screensaver named 表", "C:\\Saver\\" + hyo + ".scr", "C:\\Saver\\", "C:\\Saver\\" + hyo + ".mpf",
       "C:\\Saver\\mpfsound.mp3"},
      {"folder named 表", "C:\\" + hyo + "\\Ocean.scr", "C:\\" + hyo + "\\", "C:\\" + hyo + "\\Ocean.mpf",
       "C:\\" + hyo + "\\mpfsound.mp3"},
      {"dot after double-byte characters", "C:\\" + hyo + "\\" + umi + hyo + ".Waves.scr", "C:\\" + hyo + "\\",
       "C:\\" + hyo + "\\" + umi + hyo + ".mpf", "C:\\" + hyo + "\\mpfsound.mp3"},
      {"no dot, ending in 表", "C:\\Saver\\" + hyo, "C:\\Saver\\", "C:\\Saver\\.mpf",
       "C:\\Saver\\mpfsound.mp3"},
      {"drive root", "C:\\" + hyo + ".scr", "C:\\", "C:\\" + hyo + ".mpf", "C:\\\\mpfsound.mp3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackageFolderOf(c.enginePath, shiftJis), c.folder) << c.label;
    EXPECT_EQ(PackagePathOf(c.enginePath, shiftJis), c.package) << c.label;
    EXPECT_EQ(SoundFilePath(c.package, 0, shiftJis), c.soundFile) << c.label;
  }

  // The package operations cut the paths in the code page they were given.
  MemoryFileAccess files;
  test::PackagePlan plan;
  plan.sounds = {{1, Bytes{1, 2, 3}}};
  files.SetFile("C:\\" + hyo + "\\" + hyo + ".mpf", test::MakePackage(plan));
  // Given shiftJis, SaverComm uses it for OpenPackage and for the sound path, so the package
  // beside the engine in folder 表 is found, and the kind 1 track goes to mpfsound.wav in that same
  // folder.
  SaverComm comm(files, shiftJis);
  ASSERT_TRUE(comm.OpenPackage("C:\\" + hyo + "\\" + hyo + ".scr"));
  EXPECT_EQ(comm.ExtractSoundTrack(0), "C:\\" + hyo + "\\mpfsound.wav");
}

TEST(OpenPackage, ReadsTheHeaderOnceTheFileExists) {
  MemoryFileAccess files;
  SaverComm comm(files);
  Bytes full(300);
  // Byte i is i + 1, so the header bytes are nonzero and can be told apart from the zero fill
  // checked later.
  for (size_t i = 0; i < full.size(); ++i) full[i] = static_cast<uint8_t>(i + 1);
  files.SetFile("C:\\Other\\Full.mpf", full);
  // kPackage gets only the first 100 bytes, fewer than a header.
  files.SetFile(kPackage, Bytes(full.begin(), full.begin() + 100));

  // Full.scr leads to Full.mpf in the same folder, whose header holds the counting bytes.
  ASSERT_TRUE(comm.OpenPackage("C:\\Other\\Full.scr"));
  EXPECT_TRUE(std::equal(comm.Header().bytes.begin(), comm.Header().bytes.end(), full.begin()));
  const PackageHeader earlier = comm.Header();

  // A missing package sets the paths and leaves the header that was read earlier.
  EXPECT_FALSE(comm.OpenPackage("C:\\Empty\\Ocean.scr"));
  EXPECT_EQ(comm.PackagePath(), "C:\\Empty\\Ocean.mpf");
  EXPECT_EQ(comm.EnginePath(), "C:\\Empty\\Ocean.scr");
  EXPECT_EQ(comm.Header(), earlier);

  // A package held by a writer cannot be opened; the header stays.
  {
    // Even a writer that shares reads and writes blocks the open, which then throws instead of
    // returning false.
    const auto writer = files.OpenReadWrite(kPackage, FileShare::ReadWrite);
    EXPECT_EQ(ErrorOf([&] { comm.OpenPackage(kEngine); }), "Cannot open file C:\\Saver\\Ocean.mpf");
    EXPECT_EQ(comm.Header(), earlier);
  }

  // A 100-byte package: the rest of the header is zero.
  ASSERT_TRUE(comm.OpenPackage(kEngine));
  for (size_t i = 0; i < kHeaderSize; ++i) {
    EXPECT_EQ(comm.Header().bytes[i], i < 100 ? full[i] : 0) << "header byte " << i;
  }
  EXPECT_EQ(files.OpenHandles(), 0);
}

TEST(LoadSlide, SkipsTheSoundEntries) {
  MemoryFileAccess files;
  test::PackagePlan plan;
  plan.sounds = {{0, Bytes{1}}, {1, Bytes{2}}, {2, Bytes{3}}};
  plan.slides = {SolidJpeg(24, 8), SolidJpeg(16, 16)};
  Bytes package = test::MakePackage(plan);
  files.SetFile(kPackage, package);
  SaverComm comm(files);
  ASSERT_TRUE(comm.OpenPackage(kEngine));

  Bitmap bitmap = test::PoisonedBitmap(2, 2);
  comm.LoadSlide(bitmap, 0);
  EXPECT_EQ(bitmap.Width(), 24);
  EXPECT_EQ(bitmap.Height(), 8);
  comm.LoadSlide(bitmap, 1);
  EXPECT_EQ(bitmap.Width(), 16);
  EXPECT_EQ(bitmap.Height(), 16);

  // The entry of slide 0 is the one at 209: moving its payload moves the slide.
  test::PatchEntry(package, 209, ReadI32(&package[227 + 10]), ReadI32(&package[227 + 14]));
  files.SetFile(kPackage, package);
  comm.LoadSlide(bitmap, 0);
  EXPECT_EQ(bitmap.Width(), 16);

  // Other readers may hold the package meanwhile: the music's reads share.
  const auto otherReader = files.OpenRead(kPackage, FileShare::Read);
  EXPECT_NO_THROW(comm.LoadSlide(bitmap, 1));
}

TEST(LoadSlide, HostilePackagesRaiseAndLeaveTheBitmap) {
  test::PackagePlan plan;
  plan.sounds = {{0, Bytes(10, 0xAA)}};
  plan.slides = {SolidJpeg(8, 8), Bytes{}, Bytes{'n', 'o', 't', ' ', 'j', 'p', 'g'}};
  const Bytes good = test::MakePackage(plan);
  const size_t slide0 = SlideEntryPosition(1, 0);
  const int32_t offset0 = ReadI32(&good[slide0 + 10]);
  const int32_t size0 = ReadI32(&good[slide0 + 14]);
  // The package size, used to build entries that run one byte past the end.
  const int32_t fileSize = static_cast<int32_t>(good.size());

  auto patched = [&](int32_t offset, int32_t size) {
    Bytes b = good;
    test::PatchEntry(b, slide0, offset, size);
    return b;
  };
  // The file ends five bytes into slide 0's entry. As the case expects, the short entry reads as
  // an empty payload, which gives libjpeg's JERR_INPUT_EMPTY.
  Bytes truncatedDirectory(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(slide0 + 5));
  Bytes hugeJpeg = good;
  {
    // The JPEG's frame header declares 65500 x 65500 pixels.
    for (size_t i = static_cast<size_t>(offset0); i + 8 < good.size(); ++i) {
      if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
        hugeJpeg[i + 5] = hugeJpeg[i + 7] = 0xFF;
        hugeJpeg[i + 6] = hugeJpeg[i + 8] = 0xDC;
        break;
      }
    }
  }

  struct Case {
    const char* label;
    Bytes package;
    int32_t index;
    std::string error;
  };
  // Offsets or sizes that leave the file, and indexes outside 0 to ImageCount - 1, are refused as
  // "Stream read error" before any decoding. Payloads inside the file go to DecodeJpeg and fail
  // with its codes. Offset 2^31 - 1 with size 1 sums past the 32-bit range.
  const Case cases[] = {
      {"negative offset", patched(-1, size0), 0, "Stream read error"},
      {"negative size", patched(offset0, -5), 0, "Stream read error"},
      {"payload one byte past the end", patched(offset0, fileSize - offset0 + 1), 0, "Stream read error"},
      {"size 2^31 - 1", patched(offset0, 0x7FFFFFFF), 0, "Stream read error"},
      {"offset past the end, size 0", patched(fileSize + 1, 0), 0, "Stream read error"},
      {"offset 2^31 - 1", patched(0x7FFFFFFF, 1), 0, "Stream read error"},
      {"entry cut short by the end of the file", truncatedDirectory, 0, JpegError(JERR_INPUT_EMPTY)},
      {"empty payload", good, 1, JpegError(JERR_INPUT_EMPTY)},
      {"payload is not a JPEG", good, 2, JpegError(JERR_NO_SOI)},
      {"payload is the header", patched(0, 155), 0, JpegError(JERR_NO_SOI)},
      {"declared 65500 x 65500", hugeJpeg, 0, "JPEG image too large: 65500 x 65500 pixels"},
      {"index -1", good, -1, "Stream read error"},
      {"index ImageCount", good, 3, "Stream read error"},
  };
  for (const Case& c : cases) {
    MemoryFileAccess files;
    files.SetFile(kPackage, c.package);
    SaverComm comm(files);
    // The header of the good package, so that the counts stay whatever the cut.
    files.SetFile(kPackage, good);
    ASSERT_TRUE(comm.OpenPackage(kEngine)) << c.label;
    files.SetFile(kPackage, c.package);
    Bitmap bitmap = test::PoisonedBitmap(3, 2);
    EXPECT_EQ(ErrorOf([&] { comm.LoadSlide(bitmap, c.index); }), c.error) << c.label;
    EXPECT_EQ(test::DescribeDifference(test::PoisonedBitmap(3, 2), bitmap), "") << c.label;
    // Every refusal must close the package handle it opened.
    EXPECT_EQ(files.OpenHandles(), 0) << c.label;
  }
}

TEST(LoadSlide, NeedsAnOpenablePackage) {
  MemoryFileAccess files;
  SaverComm comm(files);
  Bitmap bitmap;
  // Before any OpenPackage the package path is empty, so the message ends right after "file".
  EXPECT_EQ(ErrorOf([&] { comm.LoadSlide(bitmap, 0); }), "Cannot open file ");
  files.SetFile(kPackage, test::MakePackage({}));
  ASSERT_TRUE(comm.OpenPackage(kEngine));
  // Even a writer sharing reads and writes shuts LoadSlide out.
  const auto writer = files.OpenReadWrite(kPackage, FileShare::ReadWrite);
  EXPECT_EQ(ErrorOf([&] { comm.LoadSlide(bitmap, 0); }), "Cannot open file C:\\Saver\\Ocean.mpf");
}

class ExtractSoundTrackTest : public ::testing::Test {
 protected:
  // Keeps the built package in package_ so that tests can patch a copy and restore the original.
  void Load(test::PackagePlan plan) {
    package_ = test::MakePackage(std::move(plan));
    files_.SetFile(kPackage, package_);
    ASSERT_TRUE(comm_.OpenPackage(kEngine));
  }
  MemoryFileAccess files_;
  SaverComm comm_{files_};
  Bytes package_;
};

TEST_F(ExtractSoundTrackTest, WritesTheTrackByteForByte) {
  const Bytes midi = Counting(200000, 3), first = Counting(70000, 5), second = Counting(5, 9);
  test::PackagePlan plan;
  // Sound tracks are numbered by their place in this list; the kinds 2, 0, 0, 7 and 1 pick the
  // file names.
  plan.sounds = {{2, midi}, {0, first}, {0, second}, {7, Bytes{4, 5}}, {1, Bytes{}}};
  Load(plan);

  EXPECT_EQ(comm_.ExtractSoundTrack(0), "C:\\Saver\\mpfsound.mid");
  EXPECT_EQ(files_.File("C:\\Saver\\mpfsound.mid"), midi);
  EXPECT_EQ(comm_.ExtractSoundTrack(1), "C:\\Saver\\mpfsound.mp3");
  EXPECT_EQ(comm_.ExtractSoundTrack(2), "C:\\Saver\\mpfsound.mp3");
  // The 5-byte second track replaces the 70000-byte first one entirely: the file is truncated, not
  // overwritten at its start.
  EXPECT_EQ(files_.File("C:\\Saver\\mpfsound.mp3"), second);
  EXPECT_EQ(comm_.ExtractSoundTrack(3), "C:\\Saver\\mpfsound.mp3");
  EXPECT_EQ(files_.File("C:\\Saver\\mpfsound.mp3"), (Bytes{4, 5}));
  // An empty track gives an empty file, not a copy of the whole package.
  EXPECT_EQ(comm_.ExtractSoundTrack(4), "C:\\Saver\\mpfsound.wav");
  EXPECT_EQ(files_.File("C:\\Saver\\mpfsound.wav"), Bytes{});
  // A slide being read meanwhile does not get in the way.
  const auto slideRead = files_.OpenRead(kPackage, FileShare::Read);
  // Extraction reads the package while another reader holds it with read sharing.
  EXPECT_EQ(comm_.ExtractSoundTrack(0), "C:\\Saver\\mpfsound.mid");
}

TEST_F(ExtractSoundTrackTest, FailuresLeaveNoNameAndKeepTheLastGoodTrack) {
  test::PackagePlan plan;
  plan.sounds = {{0, Counting(100, 1)}, {0, Counting(100000, 2)}};
  Load(plan);
  comm_.ExtractSoundTrack(0);
  const Bytes lastGood = *files_.File("C:\\Saver\\mpfsound.mp3");

  Bytes pastEnd = package_;
  // Offset 300 with the whole package's size as length runs past the end.
  test::PatchEntry(pastEnd, SoundEntryPosition(1), 300, static_cast<int32_t>(pastEnd.size()));
  files_.SetFile(kPackage, pastEnd);
  EXPECT_EQ(ErrorOf([&] { comm_.ExtractSoundTrack(1); }), "Stream read error");
  // The read fails before the sound file is touched, so the last good track is still there.
  EXPECT_EQ(files_.File("C:\\Saver\\mpfsound.mp3"), lastGood);
  // -1 and 2 fall outside the two sound tracks.
  EXPECT_EQ(ErrorOf([&] { comm_.ExtractSoundTrack(-1); }), "Stream read error");
  EXPECT_EQ(ErrorOf([&] { comm_.ExtractSoundTrack(2); }), "Stream read error");
  files_.SetFile(kPackage, package_);

  {
    // The player still holds the last track.
    const auto player = files_.OpenRead("C:\\Saver\\mpfsound.mp3", FileShare::Read);
    // A reader that shares only reads keeps the file from being recreated.
    EXPECT_EQ(ErrorOf([&] { comm_.ExtractSoundTrack(1); }), "Cannot create file C:\\Saver\\mpfsound.mp3");
  }
  EXPECT_EQ(files_.File("C:\\Saver\\mpfsound.mp3"), lastGood);

  // A full disk keeps what fitted.
  files_.SetFreeSpace(1000);
  // 1100 bytes is the 100 bytes of the replaced track plus the 1000 free, all that fitted of the
  // 100000-byte track; the handle is still closed.
  EXPECT_EQ(ErrorOf([&] { comm_.ExtractSoundTrack(1); }), "Stream write error");
  EXPECT_EQ(files_.File("C:\\Saver\\mpfsound.mp3")->size(), 1100u);
  EXPECT_EQ(files_.OpenHandles(), 0);
}

TEST_F(ExtractSoundTrackTest, GoesToTheFallbackFolderWhereThePackageFolderTakesNoFile) {
  test::PackagePlan plan;
  plan.sounds = {{0, Counting(300, 1)}, {2, Counting(50, 4)}};
  Load(plan);
  // A second folder, tried only when the sound file cannot be created beside the package.
  comm_.SetSoundFallbackFolder("C:\\Users\\Ann\\Temp");
  // Beside the package while that works.
  EXPECT_EQ(comm_.ExtractSoundTrack(1), "C:\\Saver\\mpfsound.mid");
  EXPECT_FALSE(files_.File("C:\\Users\\Ann\\Temp\\mpfsound.mid"));
  {
    // Held open here, as a folder without write access refuses every new file.
    const auto held = files_.OpenRead("C:\\Saver\\mpfsound.mid", FileShare::Read);
    // The track goes to the fallback folder with its full content.
    EXPECT_EQ(comm_.ExtractSoundTrack(1), "C:\\Users\\Ann\\Temp\\mpfsound.mid");
    EXPECT_EQ(files_.File("C:\\Users\\Ann\\Temp\\mpfsound.mid"), Counting(50, 4));
    // When neither place takes the file, the error names the package's folder.
    const auto alsoHeld = files_.OpenRead("C:\\Users\\Ann\\Temp\\mpfsound.mid", FileShare::Read);
    // With both places held, the error names the package's folder and not the fallback.
    EXPECT_EQ(ErrorOf([&] { comm_.ExtractSoundTrack(1); }), "Cannot create file C:\\Saver\\mpfsound.mid");
  }
  EXPECT_EQ(files_.OpenHandles(), 0);
}

TEST(OpenPackageFile, TakesThePathAsGivenAndItsSoundFilesGoToTheSoundFolder) {
  // Folder names with dots, as in ~/.local/share: the engine path rule would cut
  // the name at the first dot and read another file.
  const std::string package = "/home/ann/.local/share/pavonix/default.mpf";
  MemoryFileAccess files;
  SaverComm comm(files);
  // For a missing file it returns false, but the paths are still set from the given path without
  // cutting its name, and the engine path stays empty.
  EXPECT_FALSE(comm.OpenPackageFile(package));
  EXPECT_EQ(comm.PackagePath(), package);
  EXPECT_EQ(comm.PackageFolder(), "/home/ann/.local/share/pavonix/");
  EXPECT_EQ(comm.EnginePath(), "");

  test::PackagePlan plan;
  plan.header.SetInterval(12);
  plan.sounds = {{1, Counting(40, 2)}};
  plan.slides = {SolidJpeg(6, 4)};
  files.SetFile(package, test::MakePackage(plan));
  ASSERT_TRUE(comm.OpenPackageFile(package));
  EXPECT_EQ(comm.Header().Interval(), 12);
  Bitmap slide;
  comm.LoadSlide(slide, 0);
  EXPECT_EQ(slide.Width(), 6);

  // SetSoundFolder sends sound files there instead of to the package's folder; kind 1 gives .wav.
  comm.SetSoundFolder("/run/user/1000/pavonix-Ab12/");
  EXPECT_EQ(comm.ExtractSoundTrack(0), "/run/user/1000/pavonix-Ab12/mpfsound.wav");
  EXPECT_EQ(files.File("/run/user/1000/pavonix-Ab12/mpfsound.wav"), Counting(40, 2));
  EXPECT_EQ(files.OpenHandles(), 0);
}

TEST(SavePackageHeader, RewritesOnlyTheHeader) {
  MemoryFileAccess files;
  test::PackagePlan plan;
  // Bytes 0 and 153 stand for other header content that a save must carry over unchanged.
  plan.header.SetEffectMask("1011");
  plan.header.bytes[0] = 0x4D;
  plan.header.bytes[153] = 0x77;
  plan.slides = {SolidJpeg(8, 8)};
  const Bytes before = test::MakePackage(plan);
  files.SetFile(kPackage, before);
  SaverComm comm(files);
  ASSERT_TRUE(comm.OpenPackage(kEngine));
  comm.Header().SetRandomOrder(1);
  comm.Header().SetInterval(300);
  comm.Header().SetSoundOff(1);
  ASSERT_TRUE(comm.SavePackageHeader());

  const Bytes after = *files.File(kPackage);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    // Only the bytes of the three settings may differ: 13 and 14, 19 and 20, and 154. Every other
    // byte of the file, the slides included, must match.
    const bool mayChange = i == 13 || i == 14 || i == 19 || i == 20 || i == 154;
    if (!mayChange) {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(after[13], 1);
  // 300 is 0x012C, stored low byte first.
  EXPECT_EQ(after[19], 0x2C);
  EXPECT_EQ(after[20], 0x01);
  EXPECT_EQ(after[154], 1);

  {
    // A slide being read shuts the writer out.
    const auto reader = files.OpenRead(kPackage, FileShare::Read);
    // A reader sharing only reads keeps the writer out, and the save throws.
    EXPECT_EQ(ErrorOf([&] { comm.SavePackageHeader(); }), "Cannot open file C:\\Saver\\Ocean.mpf");
  }
  files.Remove(kPackage);
  // With the package gone, the save returns false and does not create a new file.
  EXPECT_FALSE(comm.SavePackageHeader());
  EXPECT_FALSE(files.Exists(kPackage));
}

}  // namespace
}  // namespace pavonix
