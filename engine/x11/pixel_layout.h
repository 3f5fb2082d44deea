// The pixels of an X window's image, and the conversion of the canvas into them.
//
// An X visual says where each colour's bits sit in a pixel (its masks), and the
// image format how many bits a pixel takes and in which byte order they travel.
// The common desktop (24-bit TrueColor, 32 bits a pixel, blue first) takes the
// canvas's bytes almost as they are; every other visual needs its bits placed:
// 16-bit (5-6-5 and 5-5-5), 30-bit (10 bits a colour), 32-bit ARGB visuals whose
// alpha must be set so that a compositor shows the picture opaque, visuals with
// red and blue swapped, servers of the other byte order.
//
// A DirectColor visual's pixel holds, for each colour, an index into that
// colour's ramp in the window's colormap, not the colour itself: the converter
// is then built from the ramps, and picks for each 8-bit level the entry whose
// intensity is nearest.
//
// Nothing here knows X: the presenter reads the visual and the colormap and
// describes them with a PixelLayout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/graphics/bitmap.h"
#include "engine/graphics/geometry.h"

namespace pavonix::x11 {

struct PixelLayout {
  int32_t bitsPerPixel = 32;  // 16, 24 or 32
  bool msbFirst = false;      // the image's byte order: most significant byte first
  uint32_t redMask = 0xFF0000;
  uint32_t greenMask = 0xFF00;
  uint32_t blueMask = 0xFF;
  // The bits of a pixel that no colour uses, within the visual's depth (the alpha
  // of a 32-bit visual): set in every pixel.
  uint32_t spareBits = 0;
};

// A colour ramp of a DirectColor colormap: the 16-bit intensity of each entry,
// entry 0 first.
using ColorRamp = std::vector<uint16_t>;

class PixelConverter {
 public:
  // A TrueColor visual: each colour's 8 bits are scaled to its mask's width
  // (wider masks repeat the top bits below, so that 255 becomes all ones).
  explicit PixelConverter(const PixelLayout& layout);
  // A DirectColor visual: the entries of each colour's ramp.  A ramp longer than
  // the colour's mask can index is cut to what it can.
  PixelConverter(const PixelLayout& layout, const ColorRamp& red, const ColorRamp& green, const ColorRamp& blue);

  // False for a layout that cannot be converted into (a pixel size other than
  // 16, 24 or 32 bits, a mask outside the pixel, no mask at all).
  bool Supported() const { return supported_; }
  // The image's pixel value for one colour.
  uint32_t PixelOf(Color c) const { return red_[c.R] | green_[c.G] | blue_[c.B] | spare_; }

  // Converts the part of area that lies inside source into image, a top-down
  // buffer of source's size in this layout with stride bytes a row, at the same
  // coordinates.  Returns the part converted.
  TRect Convert(const Bitmap& source, const TRect& area, uint8_t* image, size_t stride) const;

 private:
  enum class Path : uint8_t { Bgrx, Table16, Table24, Table32 };
  void Choose();

  PixelLayout layout_;
  bool supported_ = false;
  Path path_ = Path::Table32;
  uint32_t spare_ = 0;
  std::array<uint32_t, 256> red_{};
  std::array<uint32_t, 256> green_{};
  std::array<uint32_t, 256> blue_{};
};

}  // namespace pavonix::x11
