// Helpers of the Maker's tests: photos as cameras write them (Exif with dates,
// orientation and a stored thumbnail), files in a folder, and mpftool run as
// the program it is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/bitmap.h"

namespace pavonix::test {

using Bytes = std::vector<uint8_t>;

struct CameraExif {
  bool bigEndian = false;
  int orientation = 0;             // 0: no tag
  std::string dateTime;            // IFD0 DateTime; empty: none
  std::string dateTimeOriginal;    // Exif DateTimeOriginal; empty: none
  Bytes thumbnail;                 // JPEG in IFD1; empty: none
};

// The APP1 payload ("Exif\0\0" and the TIFF data).
Bytes CameraExifPayload(const CameraExif& exif);

// A photo of one colour with the Exif segment, as a camera writes it.
Bytes CameraJpeg(int32_t width, int32_t height, Color colour, const CameraExif& exif, int quality = 90);

// A JPEG of the picture with the markers (marker byte, payload) after its start.
Bytes JpegOf(const Bitmap& picture, const std::vector<std::pair<uint8_t, Bytes>>& markers, int quality = 90);

// A JPEG of one colour without Exif.
Bytes PlainJpeg(int32_t width, int32_t height, Color colour, int quality = 90);

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
Bytes ReadFile(const std::filesystem::path& path);

// The names in a folder, sorted.
std::vector<std::string> Listing(const std::filesystem::path& folder);

}  // namespace pavonix::test
