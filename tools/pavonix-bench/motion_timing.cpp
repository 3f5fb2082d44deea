/*
 * Measures the motion drawn during a slide's pause, both how long DrawMotionFrame takes per frame
 * and how evenly the slide moves. MeasureMotion draws full pauses of kPauseFrames frames over a
 * patterned slide, cycling through four directions. It keeps the median frame time along with the
 * computed per-frame step of the slide's corner and the largest change between steps. TrackMarker
 * then follows a blurred dot on a black slide by its brightness centroid in a small drawn window.
 * From that it records the largest step and the largest jump seen in the actual pixels.
 */
#include "tools/pavonix-bench/motion_timing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/graphics/bitmap.h"
#include "engine/transitions/motion_draw.h"
#include "engine/transitions/motion_path.h"
#include "tools/pavonix-bench/stopwatch.h"

namespace pavonix::bench {
namespace {

// Number of frames in one pause; both the timing and the tracking use it.
constexpr int32_t kPauseFrames = 300;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Follows a soft dot through one pause of the motion from its pixels.  Only a
// window around the dot's expected place is drawn (dest moved so that the
// canvas cuts it out), so the cost is the window's.
void TrackMarker(int32_t width, int32_t height, MotionTiming& out) {
  constexpr int32_t kWindow = 80;
  constexpr double kSigma = 4;
  // The fractional offsets keep the dot's centre off pixel centres.
  const double dotX = 0.3 * width + 0.37, dotY = 0.3 * height + 0.21;
  Bitmap slide(width, height);
  slide.Fill({});
  // The dot is painted only within 20 pixels of its centre, clipped to the slide.
  for (int32_t y = std::max(0, static_cast<int32_t>(dotY) - 20); y < std::min(height, static_cast<int32_t>(dotY) + 21);
       ++y) {
    for (int32_t x = std::max(0, static_cast<int32_t>(dotX) - 20); x < std::min(width, static_cast<int32_t>(dotX) + 21);
         ++x) {
      const double r2 = (x - dotX) * (x - dotX) + (y - dotY) * (y - dotY);
      // Gaussian brightness: 255 at the centre and about 155 at 4 pixels, since 255·e^-0.5 ≈ 155.
      const auto v = static_cast<uint8_t>(std::lround(255 * std::exp(-r2 / (2 * kSigma * kSigma))));
      slide.SetPixel(x, y, {v, v, v});
    }
  }
  const TRect screen{0, 0, width, height};
  const MotionLayout layout = LayOutMotion(screen, width, height, false, MotionDirection::SouthEast);
  Bitmap window(kWindow, kWindow);
  MotionScratch scratch;
  double lastX = 0, lastY = 0, lastStepX = 0, lastStepY = 0;
  for (int32_t f = 0; f < kPauseFrames; ++f) {
    const MotionRect view = MotionViewAt(layout, f, kPauseFrames);
    // Where the dot should show, to place the window.
    const double scale = layout.dest.Width() / view.width;
    // The +0.5 takes the pixel's centre, and the half-window subtraction centres the window on the
    // expected dot.
    const auto left = static_cast<int32_t>(std::lround(layout.dest.Left + (dotX + 0.5 - view.left) * scale)) - kWindow / 2;
    const auto top = static_cast<int32_t>(std::lround(layout.dest.Top + (dotY + 0.5 - view.top) * scale)) - kWindow / 2;
    window.Fill({});
    const TRect& d = layout.dest;
    // The destination is shifted by -left, -top, so the window's origin shows screen point (left,
    // top) and the rest is cut off.
    DrawMotionFrame(window, {d.Left - left, d.Top - top, d.Right - left, d.Bottom - top}, slide, view, scratch);
    double sum = 0, sumX = 0, sumY = 0;
    for (int32_t y = 0; y < kWindow; ++y) {
      for (int32_t x = 0; x < kWindow; ++x) {
        // Only green is read; the dot is grey, so all channels carry the same value.
        const double v = window.Pixel(x, y).G;
        sum += v;
        sumX += v * x;
        sumY += v * y;
      }
    }
    // When the window is empty, the frame is skipped and the last position and step stay as they
    // were.
    if (sum <= 0) continue;
    // The brightness centroid, in screen coordinates.
    const double x = left + sumX / sum, y = top + sumY / sum;
    if (f >= 1) {
      const double stepX = x - lastX, stepY = y - lastY;
      // The largest move between frames on either axis.
      out.markerStepPx = std::max({out.markerStepPx, std::abs(stepX), std::abs(stepY)});
      if (f >= 2) {
        // The largest change between consecutive steps, which is 0 for perfectly even motion.
        out.markerJumpPx = std::max({out.markerJumpPx, std::abs(stepX - lastStepX), std::abs(stepY - lastStepY)});
      }
      lastStepX = stepX;
      lastStepY = stepY;
    }
    lastX = x;
    lastY = y;
  }
}

}  // namespace

MotionTiming MeasureMotion(int32_t width, int32_t height, int repetitions) {
  Bitmap slide(width, height), canvas(width, height);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = slide.Row(y);
    const uint32_t base = static_cast<uint32_t>(y) * 2654435761u;
    for (size_t i = 0; i < 3 * static_cast<size_t>(width); ++i) {
      row[i] = static_cast<uint8_t>((base + static_cast<uint32_t>(i) * 40503u) >> 11);
    }
  }
  canvas.Fill({});  // touch every page before timing
  const TRect screen{0, 0, width, height};
  MotionScratch scratch;
  MotionTiming out;
  out.frames = kPauseFrames;
  std::vector<double> times;
  for (int r = 0; r < std::max(repetitions, 1); ++r) {
    // r % 4 gives the values 1, 3, 5, 7 in turn.
    const auto direction = static_cast<MotionDirection>(1 + 2 * (r % 4));  // the diagonals: both axes move
    const MotionLayout layout = LayOutMotion(screen, width, height, false, direction);
    double lastX = 0, lastStep = 0;
    for (int32_t f = 0; f < kPauseFrames; ++f) {
      const MotionRect view = MotionViewAt(layout, f, kPauseFrames);
      const Stopwatch watch;
      DrawMotionFrame(canvas, layout.dest, slide, view, scratch);
      times.push_back(watch.ElapsedMs());
      // The slide's top-left corner on the screen.
      const double x = -view.left * layout.dest.Width() / view.width;
      if (f >= 1) {
        const double step = x - lastX;
        // stepSpreadPx keeps the maximum over all repetitions. stepPx holds only the most recent
        // step, that of the last frame drawn.
        if (f >= 2) out.stepSpreadPx = std::max(out.stepSpreadPx, std::abs(step - lastStep));
        out.stepPx = std::abs(step);
        lastStep = step;
      }
      lastX = x;
    }
  }
  // The median runs over all repetitions times kPauseFrames timed frames.
  out.msPerFrame = Median(times);
  TrackMarker(width, height, out);
  return out;
}

}  // namespace pavonix::bench
