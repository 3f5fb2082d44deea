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

constexpr int32_t kPauseFrames = 300;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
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
        if (f >= 2) out.stepSpreadPx = std::max(out.stepSpreadPx, std::abs(step - lastStep));
        out.stepPx = std::abs(step);
        lastStep = step;
      }
      lastX = x;
    }
  }
  out.msPerFrame = Median(times);
  return out;
}

}  // namespace pavonix::bench
