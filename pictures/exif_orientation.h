// The EXIF orientation of a JPEG photo: cameras and phones store the pixels as
// the sensor saw them and record in the Exif segment (APP1) which way is up.
// The slide decoder ignores the tag, as the screensaver always has, so the
// authoring steps read it to turn such photos upright before they become slides.
//
// Only the one tag is needed, so this reads the segments itself and the first
// image directory (IFD0) through the TIFF walker (exif_tiff.h), which checks
// every offset against the bytes at hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "pictures/exif_tiff.h"

namespace pavonix::pictures {

// One marker segment of a JPEG file: its marker byte (0xE1 for APP1) and where
// its payload (the bytes after the length) lies in the file.
struct JpegSegment {
  uint8_t marker = 0;
  size_t offset = 0;
  size_t size = 0;
};

// The segments from the start of the file up to the first scan, in file order.
// Stops early, without error, where the data breaks off or is not a JPEG file.
std::vector<JpegSegment> MarkerSegments(const uint8_t* data, size_t size);

// True when the payload is Exif data ("Exif\0\0" and a TIFF header).
bool IsExifPayload(const uint8_t* payload, size_t size);

// The TIFF data of an APP1 payload, when it is Exif data.
std::optional<ExifTiff> ExifTiffOf(const uint8_t* payload, size_t size);

struct ExifOrientationTag {
  int value = 0;       // as stored; 1 to 8 are the defined ones
  size_t offset = 0;   // of the value within the APP1 payload
  bool bigEndian = false;
};

// The orientation tag of IFD0 in an APP1 payload, when it holds one that can be
// read (type SHORT, inside the payload).
std::optional<ExifOrientationTag> FindExifOrientation(const uint8_t* payload, size_t size);

// The orientation of a JPEG file, from its first Exif segment: 1 to 8, and 1
// (as stored) when there is no tag or it holds an undefined value.
int JpegOrientation(const uint8_t* data, size_t size);

// Sets the tag in an APP1 payload to 1 (as stored) in place, so that no viewer
// turns the picture again.  False when the payload has no readable tag.
bool MarkExifUpright(uint8_t* payload, size_t size);

}  // namespace pavonix::pictures
