// The X11 presenter's pixel conversion: every visual the X servers offer, in both
// byte orders, checked against pixel bytes worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/x11/pixel_layout.h"

namespace pavonix::x11 {
namespace {

// Red, green and blue all differ, so any swapped channel shows up in the bytes.
const Color kSample{0x56, 0x34, 0x12};  // red 0x12, green 0x34, blue 0x56
const Color kWhite{0xFF, 0xFF, 0xFF};

// By default there are no spare bits and the least significant byte comes first.
PixelLayout Layout(int32_t bpp, uint32_t r, uint32_t g, uint32_t b, uint32_t spare = 0, bool msb = false) {
  return PixelLayout{bpp, msb, r, g, b, spare};
}

// The bytes of one pixel of colour c converted into layout.
std::vector<uint8_t> BytesOf(const PixelConverter& converter, int32_t bpp, Color c) {
  Bitmap one(1, 1);
  one.SetPixel(0, 0, c);
  // The buffer is prefilled with 0xEE, converted with a stride of 4, and then trimmed to bpp/8
  // bytes. For 16-bit and 24-bit layouts, bytes past the pixel are therefore not checked.
  std::vector<uint8_t> image(4, 0xEE);
  EXPECT_EQ(converter.Convert(one, one.Bounds(), image.data(), 4), one.Bounds());
  image.resize(static_cast<size_t>(bpp / 8));
  return image;
}

TEST(PixelLayout, TrueColorVisuals) {
  struct Case {
    std::string name;
    PixelLayout layout;
    std::vector<uint8_t> sample;
    std::vector<uint8_t> white;
  };
  // With masks 0xFF0000/0xFF00/0xFF, the sample is the pixel 0x123456. Least significant byte
  // first gives 56 34 12 00, and most significant first gives 00 12 34 56, or 12 34 56 when packed
  // in 24 bits. With 30 bits, 0x048<<20 | 0x0D0<<10 | 0x159 = 0x04834159. White fills only the
  // masks, for example 0x7FFF for 5-5-5.
  const Case cases[] = {
      {"24-bit, 32 bits a pixel", Layout(32, 0xFF0000, 0xFF00, 0xFF), {0x56, 0x34, 0x12, 0}, {0xFF, 0xFF, 0xFF, 0}},
      {"32-bit ARGB: opaque alpha", Layout(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000),
       {0x56, 0x34, 0x12, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"24-bit, most significant byte first", Layout(32, 0xFF0000, 0xFF00, 0xFF, 0, true),
       {0, 0x12, 0x34, 0x56}, {0, 0xFF, 0xFF, 0xFF}},
      {"24-bit, red and blue swapped", Layout(32, 0xFF, 0xFF00, 0xFF0000), {0x12, 0x34, 0x56, 0}, {0xFF, 0xFF, 0xFF, 0}},
      {"24 bits a pixel", Layout(24, 0xFF0000, 0xFF00, 0xFF), {0x56, 0x34, 0x12}, {0xFF, 0xFF, 0xFF}},
      {"24 bits a pixel, most significant byte first", Layout(24, 0xFF0000, 0xFF00, 0xFF, 0, true),
       {0x12, 0x34, 0x56}, {0xFF, 0xFF, 0xFF}},
      // 0x12 >> 3 = 2, 0x34 >> 2 = 0x0D, 0x56 >> 3 = 0x0A: 0x11AA.
      {"16-bit 5-6-5", Layout(16, 0xF800, 0x7E0, 0x1F), {0xAA, 0x11}, {0xFF, 0xFF}},
      {"16-bit 5-6-5, most significant byte first", Layout(16, 0xF800, 0x7E0, 0x1F, 0, true), {0x11, 0xAA},
       {0xFF, 0xFF}},
      // 0x12 >> 3 = 2, 0x34 >> 3 = 6, 0x56 >> 3 = 0x0A: 0x08CA; the top bit stays clear.
      {"15-bit 5-5-5", Layout(16, 0x7C00, 0x3E0, 0x1F), {0xCA, 0x08}, {0xFF, 0x7F}},
      // 10 bits a colour, the top bits repeated below: 0x048, 0x0D0, 0x159.
      {"30-bit", Layout(32, 0x3FF00000, 0xFFC00, 0x3FF), {0x59, 0x41, 0x83, 0x04}, {0xFF, 0xFF, 0xFF, 0x3F}},
      {"30-bit, red in the low bits", Layout(32, 0x3FF, 0xFFC00, 0x3FF00000), {0x48, 0x40, 0x93, 0x15},
       {0xFF, 0xFF, 0xFF, 0x3F}},
      {"30-bit with the top two bits as alpha", Layout(32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000),
       {0x59, 0x41, 0x83, 0xC4}, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelConverter converter(c.layout);
    ASSERT_TRUE(converter.Supported());
    EXPECT_EQ(BytesOf(converter, c.layout.bitsPerPixel, kSample), c.sample);
    EXPECT_EQ(BytesOf(converter, c.layout.bitsPerPixel, kWhite), c.white);
    // Spare bits are set in every pixel, which makes ARGB alpha opaque even for black.
    EXPECT_EQ(converter.PixelOf(Color{}), c.layout.spareBits) << "black is nothing but the spare bits";
  }
}

TEST(PixelLayout, LayoutsThatCannotBeConverted) {
  // This covers an 8-bit pixel, a mask beyond 16 bits, a non-contiguous mask, overlapping masks, a
  // zero mask, and an empty red ramp beside one-entry ones.
  EXPECT_FALSE(PixelConverter(Layout(8, 0xE0, 0x1C, 0x03)).Supported());
  EXPECT_FALSE(PixelConverter(Layout(16, 0xFF0000, 0xFF00, 0xFF)).Supported()) << "a mask outside the pixel";
  EXPECT_FALSE(PixelConverter(Layout(32, 0xF0F000, 0xFF00, 0xFF)).Supported()) << "a broken mask";
  EXPECT_FALSE(PixelConverter(Layout(32, 0xFFFF00, 0xFF00, 0xFF)).Supported()) << "overlapping masks";
  EXPECT_FALSE(PixelConverter(Layout(32, 0, 0xFF00, 0xFF)).Supported());
  EXPECT_FALSE(PixelConverter(Layout(32, 0xFF0000, 0xFF00, 0xFF), {}, {1}, {1}).Supported()) << "an empty ramp";
  // Nothing is written for them.
  Bitmap one(1, 1);
  uint8_t image[4] = {1, 2, 3, 4};
  // For an unsupported layout, Convert returns an empty rectangle and leaves the buffer as it was.
  EXPECT_TRUE(PixelConverter(Layout(8, 0xE0, 0x1C, 0x03)).Convert(one, one.Bounds(), image, 4).IsEmpty());
  EXPECT_EQ(image[0], 1);
}

ColorRamp Ramp(size_t entries, const std::function<uint16_t(size_t)>& intensity) {
  ColorRamp ramp(entries);
  for (size_t i = 0; i < entries; ++i) ramp[i] = intensity(i);
  return ramp;
}

TEST(PixelLayout, DirectColorLooksUpTheRamps) {
  const PixelLayout bgrx = Layout(32, 0xFF0000, 0xFF00, 0xFF);
  // The identity ramp gives the TrueColor pixels.
  const ColorRamp identity = Ramp(256, [](size_t i) { return static_cast<uint16_t>(i * 257); });
  EXPECT_EQ(BytesOf(PixelConverter(bgrx, identity, identity, identity), 32, kSample),
            (std::vector<uint8_t>{0x56, 0x34, 0x12, 0}));
  // An inverted ramp: the entry for level v is 255 - v.
  const ColorRamp inverted = Ramp(256, [](size_t i) { return static_cast<uint16_t>((255 - i) * 257); });
  // The red channel reads 255 - 0x12 = 0xED.
  EXPECT_EQ(BytesOf(PixelConverter(bgrx, inverted, identity, identity), 32, kSample),
            (std::vector<uint8_t>{0x56, 0x34, 0xED, 0}));
  // A coarse ramp of 4 entries (0, 1/3, 2/3, 1) on a 2-bit mask: the nearest.
  const ColorRamp four = Ramp(4, [](size_t i) { return static_cast<uint16_t>(i * 21845); });
  const PixelConverter coarse(Layout(16, 0x30, 0x0C, 0x03), four, four, four);
  EXPECT_EQ(coarse.PixelOf(Color{0, 0x55, 0xFF}), (1u << 2) | (3u << 4));
  // Blue 0x2A (42) and green 0x2B (43) straddle the midpoint 42.5 between the levels 0 and 85, so
  // they pick entries 0 and 1. Red 0x80 (128) is past 127.5 and picks entry 2.
  EXPECT_EQ(coarse.PixelOf(Color{0x2A, 0x2B, 0x80}), (2u << 4) | (1u << 2));
  // A ramp longer than the mask can index: only the entries it can reach.
  const ColorRamp longer = Ramp(512, [](size_t i) { return static_cast<uint16_t>(i < 256 ? std::min<size_t>(i * 257 + 100, 65535) : (i - 256) * 257); });
  EXPECT_EQ(PixelConverter(bgrx, longer, identity, identity).PixelOf(Color{0, 0, 0x10}), 0x10u << 16);
}

TEST(PixelLayout, ConvertsOnlyTheAreaInsideTheBitmap) {
  // Blue holds the column and red the row, so each pixel differs.
  Bitmap source(5, 3);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 5; ++x) source.SetPixel(x, y, Color{static_cast<uint8_t>(x), 0, static_cast<uint8_t>(y)});
  }
  const struct {
    std::string name;
    PixelLayout layout;
  } layouts[] = {{"bgrx", Layout(32, 0xFF0000, 0xFF00, 0xFF)},
                 {"argb", Layout(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)},
                 {"565", Layout(16, 0xF800, 0x7E0, 0x1F)},
                 {"packed", Layout(24, 0xFF0000, 0xFF00, 0xFF)}};
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.name);
    const PixelConverter converter(l.layout);
    const size_t bytes = static_cast<size_t>(l.layout.bitsPerPixel / 8);
    // Each row ends with 3 padding bytes that must stay untouched.
    const size_t stride = 5 * bytes + 3;
    std::vector<uint8_t> image(stride * 3, 0xEE);
    // The request reaches above and to the right of the 5x3 bitmap, so it is clipped to columns 3
    // and 4 of rows 0 and 1, and that clipped rectangle is returned.
    EXPECT_EQ(converter.Convert(source, TRect{3, -2, 9, 2}, image.data(), stride), (TRect{3, 0, 5, 2}));
    for (int32_t y = 0; y < 3; ++y) {
      for (size_t x = 0; x < stride; ++x) {
        // Every byte outside the clipped area keeps its 0xEE fill, including the row padding and
        // all of row 2.
        const bool inside = y < 2 && x >= 3 * bytes && x < 5 * bytes;
        if (!inside) {
          EXPECT_EQ(image[stride * static_cast<size_t>(y) + x], 0xEE) << "byte " << x << " of row " << y;
        }
      }
      if (y < 2) {
        for (int32_t x = 3; x < 5; ++x) {
          uint32_t value = 0;
          // Pixels are addressed from the buffer's start by source coordinates, not from the
          // rectangle's corner. They are rebuilt least significant byte first, which is the order
          // every layout here uses.
          for (size_t b = 0; b < bytes; ++b) {
            value |= static_cast<uint32_t>(image[stride * static_cast<size_t>(y) + bytes * static_cast<size_t>(x) + b])
                     << (8 * b);
          }
          EXPECT_EQ(value, converter.PixelOf(source.Pixel(x, y))) << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace pavonix::x11
