/*
 * Implements the helpers that the unit tests share. TempDir creates a folder of its own under the
 * temporary folder and deletes it with its contents on destruction. PoisonedBitmap fills a bitmap
 * with a marker value. DescribeDifference scans two bitmaps pixel by pixel. WithDeclaredSize
 * rewrites the picture size stored in a JPEG frame header.
 */
#include "tests/unit/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <sstream>

namespace pavonix::test {

// The name joins a random number with a process-wide counter. create_directory returns false when
// the folder already exists, so the loop retries with new names until it has created one.
TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device device;
  for (;;) {
    std::ostringstream name;
    name << "pavonix-test-" << std::hex << device() << "-" << counter++;
    path_ = std::filesystem::temp_directory_path() / name.str();
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

Bitmap PoisonedBitmap(int32_t width, int32_t height) {
  Bitmap b(width, height);
  b.Fill({0xCC, 0xCC, 0xCC});
  return b;
}

std::string DescribeDifference(const Bitmap& expected, const Bitmap& actual) {
  std::ostringstream out;
  if (expected.Width() != actual.Width() || expected.Height() != actual.Height()) {
    out << "expected size " << expected.Width() << "x" << expected.Height() << ", got " << actual.Width()
        << "x" << actual.Height();
    return out.str();
  }
  bool found = false;
  TRect box{};
  for (int32_t y = 0; y < expected.Height(); ++y) {
    for (int32_t x = 0; x < expected.Width(); ++x) {
      const Color e = expected.Pixel(x, y);
      const Color a = actual.Pixel(x, y);
      if (e == a) continue;
      if (!found) {
        char text[160];
        std::snprintf(text, sizeof text, "first difference at (%d, %d): expected BGR %02X%02X%02X, got %02X%02X%02X",
                      x, y, e.B, e.G, e.R, a.B, a.G, a.R);
        out << text;
        found = true;
        // The box starts as the first differing pixel's 1x1 rectangle and grows by union with each
        // later one, so Right and Bottom are exclusive.
        box = {x, y, x + 1, y + 1};
      } else {
        box = UnionRect(box, TRect{x, y, x + 1, y + 1});
      }
    }
  }
  if (found) {
    out << "; differences within (" << box.Left << ", " << box.Top << ", " << box.Right << ", " << box.Bottom << ")";
  }
  return out.str();
}

std::vector<uint8_t> WithDeclaredSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height) {
  // Scanning starts at 2 to pass the start-of-image marker, and i + 9 < size keeps bytes i+5 to
  // i+8 in range. In a baseline (C0) or progressive (C2) start-of-frame segment, the marker is
  // followed by a two-byte length and a precision byte, then height and width, each big-endian.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = height >> 8;
      jpeg[i + 6] = height & 0xFF;
      jpeg[i + 7] = width >> 8;
      jpeg[i + 8] = width & 0xFF;
      return jpeg;
    }
  }
  ADD_FAILURE() << "no SOF marker";
  return jpeg;
}

}  // namespace pavonix::test
