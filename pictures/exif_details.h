// What a photo's Exif data says besides its orientation: when it was taken,
// for sorting, and where the small thumbnail that cameras and phones store
// lies, for showing a long list at once (the Maker's list).  Every offset is checked against
// the bytes at hand: the data comes from any file a user drops in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pavonix::pictures {

struct ExifDetails {
  // "YYYY:MM:DD HH:MM:SS": the time the photo was taken (DateTimeOriginal),
  // or the time it was last changed (DateTime); empty when neither is there or
  // it is not of that form.
  std::string dateTaken;
  // The stored JPEG thumbnail within the file, when there is one (size 0 when not).
  size_t thumbnailOffset = 0;
  size_t thumbnailSize = 0;
};

// When the photo was taken (Exif DateTimeOriginal), "YYYY:MM:DD HH:MM:SS", from
// the TIFF data of the Exif block ("II*\0" or "MM\0*" onwards), whichever file
// format carried it; empty when it is not there or not of that form.
std::string DateTimeOriginal(const uint8_t* tiff, size_t size);

// The TIFF data of a JPEG file's first Exif segment; empty when it has none.
std::vector<uint8_t> JpegExifTiff(const uint8_t* data, size_t size);

// The details of a JPEG file's first Exif segment; data may be only the start
// of the file, as long as it holds the segment.
ExifDetails ReadExifDetails(const uint8_t* data, size_t size);

}  // namespace pavonix::pictures
