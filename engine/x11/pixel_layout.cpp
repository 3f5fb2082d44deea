/*
 * Builds three 256-entry tables, one per colour, that turn an 8-bit level into its bits already
 * shifted into place in an image pixel. Convert then ORs the three entries of each 3-byte
 * blue-green-red canvas pixel with the spare bits. Both constructors fill the tables and then call
 * Choose, which checks the layout and picks a path: a straight copy for the little-endian BGRX
 * layout, otherwise a table path for 16, 24 or 32 bits a pixel.
 */
#include "engine/x11/pixel_layout.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "engine/graphics/pixel_convert.h"

namespace pavonix::x11 {
namespace {

struct MaskShape {
  int shift = 0;
  int bits = 0;
  bool ok = false;
};

// Where a mask's bits sit; ok only for one unbroken run of bits.
MaskShape ShapeOf(uint32_t mask) {
  MaskShape s;
  if (mask == 0) return s;
  s.shift = std::countr_zero(mask);
  s.bits = std::countr_one(mask >> s.shift);
  // The run is built in 64 bits so that a mask 32 bits wide does not shift past the width.
  // Example: 0xF800 gives shift 11, bits 5 and run 0xF800, so it is ok; 0x0F0F gives shift 0, bits
  // 4 and run 0xF, so it is not.
  const uint64_t run = ((uint64_t{1} << s.bits) - 1) << s.shift;
  s.ok = run == mask;
  return s;
}

// level (8 bits) widened or narrowed to bits bits: the top bits are repeated
// below when widening, so that 0 stays 0 and 255 becomes all ones.
uint32_t Scale(uint32_t level, int bits) {
  // Narrowing keeps the top bits: 255 to 5 bits is 31, and 128 is 16.
  if (bits <= 8) return level >> (8 - bits);
  uint32_t value = 0;
  int filled = 0;
  // Widening appends the level's top bits until the width is filled. For 10 bits, 0xFF gives 0x3FC
  // | 0x3 = 0x3FF, and 0x80 gives 0x200 | 0x2 = 0x202.
  while (filled < bits) {
    const int take = std::min(8, bits - filled);
    value = (value << take) | (level >> (8 - take));
    filled += take;
  }
  return value;
}

// The ramp entry nearest to each 8-bit level (the lowest of equally near ones).
uint32_t NearestEntry(const ColorRamp& ramp, size_t usable, uint32_t level) {
  // Multiplying by 257 stretches 0..255 exactly onto the ramp's 16-bit range: 255 becomes 65535.
  const int32_t target = static_cast<int32_t>(level * 257);
  uint32_t best = 0;
  int32_t bestDistance = 1 << 30;
  for (size_t i = 0; i < usable; ++i) {
    const int32_t distance = std::abs(static_cast<int32_t>(ramp[i]) - target);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<uint32_t>(i);
    }
  }
  return best;
}

constexpr bool kHostLittleEndian = std::endian::native == std::endian::little;

}  // namespace

PixelConverter::PixelConverter(const PixelLayout& layout) : layout_(layout) {
  const MaskShape shapes[3] = {ShapeOf(layout.redMask), ShapeOf(layout.greenMask), ShapeOf(layout.blueMask)};
  std::array<uint32_t, 256>* tables[3] = {&red_, &green_, &blue_};
  supported_ = true;
  for (int c = 0; c < 3; ++c) {
    // A bad mask makes the layout unsupported, but the other colours are still filled; this
    // colour's table stays all zeros.
    if (!shapes[c].ok) {
      supported_ = false;
      continue;
    }
    for (uint32_t level = 0; level < 256; ++level) {
      (*tables[c])[level] = Scale(level, shapes[c].bits) << shapes[c].shift;
    }
  }
  Choose();
}

PixelConverter::PixelConverter(const PixelLayout& layout, const ColorRamp& red, const ColorRamp& green,
                               const ColorRamp& blue)
    : layout_(layout) {
  const MaskShape shapes[3] = {ShapeOf(layout.redMask), ShapeOf(layout.greenMask), ShapeOf(layout.blueMask)};
  const ColorRamp* ramps[3] = {&red, &green, &blue};
  std::array<uint32_t, 256>* tables[3] = {&red_, &green_, &blue_};
  supported_ = true;
  for (int c = 0; c < 3; ++c) {
    if (!shapes[c].ok || ramps[c]->empty()) {
      supported_ = false;
      continue;
    }
    // Entries beyond what the mask's bits can index are never chosen: a 5-bit mask with a
    // 256-entry ramp searches only entries 0 to 31, and at most 65536 entries are ever searched.
    const size_t usable = std::min(ramps[c]->size(), size_t{1} << std::min(shapes[c].bits, 16));
    for (uint32_t level = 0; level < 256; ++level) {
      (*tables[c])[level] = NearestEntry(*ramps[c], usable, level) << shapes[c].shift;
    }
  }
  Choose();
  // A ramp that is not the identity: the tables, never the straight copy.
  if (path_ == Path::Bgrx) {
    for (uint32_t level = 0; level < 256; ++level) {
      // The identity holds when each level's entry is the level itself, as with a ramp whose entry
      // i is i * 257.
      if (red_[level] != level << 16 || green_[level] != level << 8 || blue_[level] != level) {
        path_ = Path::Table32;
        break;
      }
    }
  }
}

void PixelConverter::Choose() {
  const int32_t bpp = layout_.bitsPerPixel;
  if (bpp != 16 && bpp != 24 && bpp != 32) supported_ = false;
  // inside covers the pixel's own bits, 0xFFFF for 16 and 0xFFFFFF for 24; max(bpp, 0) keeps a
  // negative size from shifting by a negative count.
  const uint64_t inside = bpp >= 32 ? 0xFFFFFFFFull : (uint64_t{1} << std::max(bpp, 0)) - 1;
  const uint32_t colours = layout_.redMask | layout_.greenMask | layout_.blueMask;
  // A colour bit beyond the pixel, or a bit shared by two colours, would make the OR of the table
  // entries mix colours.
  if ((colours & ~inside) != 0 || (layout_.redMask & layout_.greenMask) != 0 ||
      (layout_.redMask & layout_.blueMask) != 0 || (layout_.greenMask & layout_.blueMask) != 0) {
    supported_ = false;
  }
  // Spare bits are cut to the pixel and kept clear of the colours, so ORing them in never changes
  // a colour.
  spare_ = static_cast<uint32_t>(layout_.spareBits & inside & ~colours);
  if (bpp == 16) {
    path_ = Path::Table16;
  } else if (bpp == 24) {
    path_ = Path::Table24;
  } else if (layout_.redMask == 0xFF0000 && layout_.greenMask == 0xFF00 && layout_.blueMask == 0xFF &&
             !layout_.msbFirst && kHostLittleEndian) {
    path_ = Path::Bgrx;
  } else {
    path_ = Path::Table32;
  }
}

TRect PixelConverter::Convert(const Bitmap& source, const TRect& area, uint8_t* image, size_t stride) const {
  if (!supported_) return TRect{};
  const TRect r = IntersectRect(NormalizeRect(area), source.Bounds());
  if (r.IsEmpty()) return TRect{};
  const size_t count = static_cast<size_t>(r.Width());
  if (path_ == Path::Bgrx) {
    CopyToBgrx(source, r, image, stride);
    // The colours fill the low three bytes here: spare bits can only sit in the
    // fourth, which the copy left 0.
    const auto top = static_cast<uint8_t>(spare_ >> 24);
    if (top != 0) {
      for (int32_t y = r.Top; y < r.Bottom; ++y) {
        uint8_t* row = image + stride * static_cast<size_t>(y) + 4 * static_cast<size_t>(r.Left);
        for (size_t i = 0; i < count; ++i) row[4 * i + 3] = top;
      }
    }
    return r;
  }
  // The bytes of each value in the image's order.
  const bool swap = layout_.msbFirst == kHostLittleEndian;
  const auto rows = [&](auto store, size_t bytes) {
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
      // The canvas holds 3 bytes a pixel; the image is written at the same coordinates with bytes
      // bytes a pixel.
      const uint8_t* from = source.Row(y) + 3 * static_cast<size_t>(r.Left);
      uint8_t* to = image + stride * static_cast<size_t>(y) + bytes * static_cast<size_t>(r.Left);
      for (size_t i = 0; i < count; ++i, from += 3, to += bytes) {
        store(to, red_[from[2]] | green_[from[1]] | blue_[from[0]] | spare_);
      }
    }
  };
  if (path_ == Path::Table32) {
    rows([swap](uint8_t* to, uint32_t value) {
      const uint32_t stored = swap ? __builtin_bswap32(value) : value;
      std::memcpy(to, &stored, 4);
    }, 4);
  } else if (path_ == Path::Table16) {
    rows([swap](uint8_t* to, uint32_t value) {
      const auto v16 = static_cast<uint16_t>(value);
      const uint16_t stored = swap ? __builtin_bswap16(v16) : v16;
      std::memcpy(to, &stored, 2);
    }, 2);
  } else if (layout_.msbFirst) {
    rows([](uint8_t* to, uint32_t value) {
      to[0] = static_cast<uint8_t>(value >> 16);
      to[1] = static_cast<uint8_t>(value >> 8);
      to[2] = static_cast<uint8_t>(value);
    }, 3);
  } else {
    rows([](uint8_t* to, uint32_t value) {
      to[0] = static_cast<uint8_t>(value);
      to[1] = static_cast<uint8_t>(value >> 8);
      to[2] = static_cast<uint8_t>(value >> 16);
    }, 3);
  }
  return r;
}

}  // namespace pavonix::x11
