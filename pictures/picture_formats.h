// The decoders of each format, behind picture_decoder.h; for its files only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pictures/picture_decoder.h"

namespace pavonix::pictures::formats {

// Each reads the header of data (already sniffed as its format) and raises
// PictureError naming name when it cannot.  The pixel budget is checked by the
// caller, on the info the decoder returns.
std::unique_ptr<PictureDecoder> OpenJpeg(const uint8_t* data, size_t size, const std::string& name);
std::unique_ptr<PictureDecoder> OpenPng(const uint8_t* data, size_t size, const std::string& name);
std::unique_ptr<PictureDecoder> OpenHeif(const uint8_t* data, size_t size, const std::string& name,
                                         PictureFormat format);
std::unique_ptr<PictureDecoder> OpenWebp(const uint8_t* data, size_t size, const std::string& name);

// The orientation tag (1 to 8) of a raw TIFF block of Exif data; 1 when it has
// none or an undefined value.
int OrientationOfExif(const std::vector<uint8_t>& tiff);

// The TIFF block of Exif data that may start with "Exif\0\0", as some writers
// store it; empty when it is not TIFF data.
std::vector<uint8_t> ExifTiffBlock(const uint8_t* data, size_t size);

// Colours given as unpremultiplied B, G, R, A, put on black as the slides are.
inline void PutOnBlack(uint8_t* bgr, const uint8_t* bgra, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, bgr += 3, bgra += 4) {
    const unsigned a = bgra[3];
    for (int c = 0; c < 3; ++c) bgr[c] = static_cast<uint8_t>((bgra[c] * a + 127) / 255);
  }
}

}  // namespace pavonix::pictures::formats
