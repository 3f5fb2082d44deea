// The X11 module's look at a package before the show: the reasons it refuses one.
#include <gtest/gtest.h>

#include "engine/package/memory_file_access.h"
#include "engine/x11/package_check.h"
#include "tests/unit/package_support.h"

namespace pavonix::x11 {
namespace {

using test::Bytes;

// This 8x8 JPEG is the smallest slide the cases need to be valid.
Bytes Jpeg() { return test::MakeJpeg({.width = 8, .height = 8}); }

TEST(PackageCheck, Reasons) {
  test::PackagePlan good;
  good.sounds = {{1, Bytes(40, 7)}};
  good.slides = {Jpeg(), Jpeg()};
  const Bytes package = test::MakePackage(good);

  Bytes noSlides = test::MakePackage(test::PackagePlan{});
  // The file is cut right after the header and two entries' worth of directory.
  Bytes cutDirectory(package.begin(), package.begin() + kHeaderSize + kEntrySize * 2);
  Bytes slideOutside = package;
  // Since -1 in the same slot yields "negative offset" below, this entry starts 100 bytes in and
  // is as long as the whole file, so it must end past the file's end. Messages count from one:
  // position 0 is reported as sound 1.
  test::PatchEntry(slideOutside, SlideEntryPosition(1, 1), 100, static_cast<int32_t>(package.size()));
  Bytes soundNegative = package;
  test::PatchEntry(soundNegative, SoundEntryPosition(0), -1, 10);

  struct Case {
    const char* label;
    std::optional<Bytes> file;
    std::string problem;
  };
  const Case cases[] = {
      {"a good package", package, ""},
      {"no file", std::nullopt, "no such file"},
      {"shorter than a header", Bytes(kHeaderSize - 1, 0), "too short to be a package"},
      {"no slides", noSlides, "the package holds no slides"},
      {"the directory cut short", cutDirectory, "the package's directory is cut short"},
      {"a slide outside the file", slideOutside, "slide 2: payload runs past the end of the file"},
      {"a sound at a negative offset", soundNegative, "sound 1: negative offset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MemoryFileAccess files;
    // When a case has no file, "/p.mpf" is never set, which must give "no such file".
    if (c.file) files.SetFile("/p.mpf", *c.file);
    // An empty string means the package is accepted.
    EXPECT_EQ(PackageProblem(files, "/p.mpf"), c.problem);
  }
}

}  // namespace
}  // namespace pavonix::x11
