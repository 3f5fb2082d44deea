#include "engine/transitions/motion_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace pavonix {
namespace {

// Fine detail: every pixel its own colour, the worst case for a filter.
Bitmap Noise(int32_t width, int32_t height, uint32_t seed) {
  Bitmap b(width, height);
  std::mt19937 random(seed);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      b.SetPixel(x, y, {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random())});
    }
  }
  return b;
}

// Plain bilinear filtering in doubles: the same sample positions, clamped to
// the picture.
Color Reference(const Bitmap& source, const MotionRect& view, const TRect& dest, int32_t x, int32_t y) {
  const double sx = std::clamp(view.left + (x - dest.Left + 0.5) * view.width / dest.Width() - 0.5, 0.0,
                               source.Width() - 1.0);
  const double sy = std::clamp(view.top + (y - dest.Top + 0.5) * view.height / dest.Height() - 0.5, 0.0,
                               source.Height() - 1.0);
  const int32_t x0 = static_cast<int32_t>(sx), y0 = static_cast<int32_t>(sy);
  const int32_t x1 = std::min(x0 + 1, source.Width() - 1), y1 = std::min(y0 + 1, source.Height() - 1);
  const double fx = sx - x0, fy = sy - y0;
  auto channel = [&](auto get) {
    const double top = get(source.Pixel(x0, y0)) * (1 - fx) + get(source.Pixel(x1, y0)) * fx;
    const double bottom = get(source.Pixel(x0, y1)) * (1 - fx) + get(source.Pixel(x1, y1)) * fx;
    return static_cast<uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
  };
  return {channel([](Color c) { return c.B; }), channel([](Color c) { return c.G; }),
          channel([](Color c) { return c.R; })};
}

struct Case {
  std::string label;
  int32_t sourceWidth;
  int32_t sourceHeight;
  TRect dest;
  MotionRect view;
};

// Every instruction set the processor has draws the same pixels as the
// portable path, and those lie within one level of plain bilinear filtering.
TEST(MotionDraw, BilinearWithinOneOfTheReferenceAndEverySimdEqualsPortable) {
  const Case cases[] = {
      {"fractional offset, unscaled", 101, 67, {3, 2, 104, 69}, {0.37, 0.81, 100.2, 66.19}},
      {"zoomed in by 8 %, pushed to the far corner", 101, 67, {0, 0, 101, 67}, {101 - 101 / 1.08, 67 - 67 / 1.08,
                                                                                101 / 1.08, 67 / 1.08}},
      {"zoomed towards the near corner", 64, 48, {10, 5, 74, 53}, {0, 0, 64 / 1.08, 48 / 1.08}},
      {"panorama strip, scale 1, sub-pixel pan", 400, 40, {0, 0, 97, 40}, {211.625, 0, 97, 40}},
      {"dest cut by the canvas on every side", 120, 90, {-7, -5, 113, 85}, {3.5, 2.25, 111.1, 83.325}},
      {"one column wide", 1, 30, {0, 0, 1, 30}, {0, 0.5, 1, 29}},
      // Runs shorter than a SIMD block, and source columns that skip.
      {"zoomed in by 3 (three runs a block)", 40, 30, {0, 0, 105, 80}, {1.3, 0.7, 35, 26.6}},
      {"zoomed out by 1.7", 200, 150, {0, 0, 110, 80}, {4.2, 3.1, 187, 136}},
      // Whole SIMD blocks up to the last pixel, whose right neighbour would
      // lie past the end of the source's memory.
      {"a twelfth smaller, view at the right edge", 300, 20, {0, 0, 96, 20}, {300 - 96 / 1.0909, 0, 96 / 1.0909, 20}},
  };
  const MotionSimd paths[] = {MotionSimd::Sse2, MotionSimd::Avx2};
  MotionScratch scratch;
  int32_t simdRuns = 0;
  for (const Case& c : cases) {
    const Bitmap source = Noise(c.sourceWidth, c.sourceHeight, 7);
    Bitmap portable(110, 80);
    portable.Fill({0xCC, 0xCC, 0xCC});
    TRect drawn;
    ASSERT_TRUE(DrawMotionFrameWith(MotionSimd::None, portable, c.dest, source, source.Bounds(), c.view, scratch,
                                    drawn));
    EXPECT_EQ(drawn, IntersectRect(c.dest, portable.Bounds())) << c.label;
    int32_t worst = 0;
    for (int32_t y = 0; y < portable.Height(); ++y) {
      for (int32_t x = 0; x < portable.Width(); ++x) {
        const Color got = portable.Pixel(x, y);
        const bool inside = x >= drawn.Left && x < drawn.Right && y >= drawn.Top && y < drawn.Bottom;
        if (!inside) {
          ASSERT_EQ(got, (Color{0xCC, 0xCC, 0xCC})) << c.label << ": drawn outside dest at " << x << "," << y;
          continue;
        }
        const Color want = Reference(source, c.view, c.dest, x, y);
        worst = std::max({worst, std::abs(got.B - want.B), std::abs(got.G - want.G), std::abs(got.R - want.R)});
        ASSERT_LE(worst, 1) << c.label << " at " << x << "," << y;
      }
    }
    for (const MotionSimd simd : paths) {
      Bitmap canvas(110, 80);
      canvas.Fill({0xCC, 0xCC, 0xCC});
      TRect simdDrawn;
      if (!DrawMotionFrameWith(simd, canvas, c.dest, source, source.Bounds(), c.view, scratch, simdDrawn)) continue;
      ++simdRuns;
      EXPECT_EQ(simdDrawn, drawn) << c.label;
      for (int32_t y = 0; y < canvas.Height(); ++y) {
        for (int32_t x = 0; x < canvas.Width(); ++x) {
          ASSERT_EQ(canvas.Pixel(x, y), portable.Pixel(x, y))
              << c.label << ", instruction set " << static_cast<int>(simd) << ", at " << x << "," << y;
        }
      }
      // What every frame draws by default is one of these paths.
      Bitmap chosen(110, 80);
      chosen.Fill({0xCC, 0xCC, 0xCC});
      DrawMotionFrame(chosen, c.dest, source, c.view, scratch);
      ASSERT_TRUE(chosen == portable) << c.label;
    }
  }
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_GT(simdRuns, 0) << "no SIMD path ran on an x86 processor";
#endif
}

TEST(MotionDraw, AViewOnWholePixelsAtScaleOneIsACopy) {
  const Bitmap source = Noise(90, 60, 3);
  MotionScratch scratch;
  Bitmap canvas(90, 60);
  canvas.Fill({});
  DrawMotionFrame(canvas, canvas.Bounds(), source, {0, 0, 90, 60}, scratch);
  EXPECT_TRUE(canvas == source);
  // A weight that rounds to nothing is also the pixel itself.
  canvas.Fill({});
  DrawMotionFrame(canvas, canvas.Bounds(), source, {1e-7, 0, 90, 60}, scratch);
  EXPECT_TRUE(canvas == source);
}

// The slide at rest sits in black bars: the motion samples only the picture's
// part, even where a view's edge pixel reaches half a pixel past it.
TEST(MotionDraw, NoSampleReachesOutsideTheArea) {
  Bitmap slide(60, 40);
  slide.Fill({});
  const TRect area{10, 5, 50, 35};
  slide.FillRect(area, {255, 255, 255});
  MotionScratch scratch;
  for (int32_t d = 0; d < kMotionDirections; ++d) {
    const MotionLayout layout = LayOutMotion({0, 0, 40, 30}, 40, 30, false, static_cast<MotionDirection>(d));
    for (const double t : {0.0, 0.3, 1.0}) {
      Bitmap canvas(60, 40);
      canvas.Fill({});
      const TRect drawn = DrawMotionFrame(canvas, area, slide, area, MotionViewAt(layout, t), scratch);
      ASSERT_EQ(drawn, area);
      for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 60; ++x) {
          const bool inside = x >= area.Left && x < area.Right && y >= area.Top && y < area.Bottom;
          ASSERT_EQ(canvas.Pixel(x, y).G, inside ? 255 : 0) << "direction " << d << " t " << t << " at " << x << ","
                                                            << y;
        }
      }
    }
  }
}

// A quarter-pixel step moves a ramp of four levels a pixel by one level at
// every pixel: positions are not rounded to whole pixels.
TEST(MotionDraw, SubPixelStepsMoveByFractions) {
  Bitmap ramp(64, 4);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 64; ++x) ramp.SetPixel(x, y, {static_cast<uint8_t>(4 * x), 0, 0});
  }
  MotionScratch scratch;
  Bitmap a(40, 4), b(40, 4);
  DrawMotionFrame(a, a.Bounds(), ramp, {10.0, 0, 40, 4}, scratch);
  DrawMotionFrame(b, b.Bounds(), ramp, {10.25, 0, 40, 4}, scratch);
  for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(b.Pixel(x, 1).B - a.Pixel(x, 1).B, 1) << "at " << x;
}

}  // namespace
}  // namespace pavonix
