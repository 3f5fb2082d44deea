/*
 * Finds the monitor that holds a point, orders RandR's monitors with the primary first, picks the
 * monitors that show slides, decides whether a window fits its slides, and derives a refresh rate
 * from a mode line. MonitorAt and FitsSlides build on MonitorIndexAt; ShowMonitors hands every
 * monitor but the primary to PlanMonitors.
 */
#include "engine/x11/placement.h"

#include <limits>

#include "engine/show/full_screen.h"

namespace pavonix::x11 {
namespace {

bool Contains(const TRect& r, TPoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

// Squared distance from p to the nearest pixel of r.
int64_t DistanceSquared(const TRect& r, TPoint p) {
  // Distance is measured to the last pixel inside, r.Right - 1, because rectangles are half-open:
  // for r spanning 0 to 100 and p.X at 105, dx is 6. Products are taken in 64 bits.
  const int64_t dx = p.X < r.Left ? r.Left - p.X : p.X >= r.Right ? p.X - (r.Right - 1) : 0;
  const int64_t dy = p.Y < r.Top ? r.Top - p.Y : p.Y >= r.Bottom ? p.Y - (r.Bottom - 1) : 0;
  return dx * dx + dy * dy;
}

}  // namespace

int32_t MonitorIndexAt(const std::vector<TRect>& monitors, TPoint point) {
  int32_t best = -1;
  int64_t bestDistance = std::numeric_limits<int64_t>::max();
  for (size_t i = 0; i < monitors.size(); ++i) {
    const TRect& m = monitors[i];
    if (m.IsEmpty()) continue;
    // The first monitor that holds the point wins; otherwise the strict less-than keeps the
    // earliest of equally near ones.
    if (Contains(m, point)) return static_cast<int32_t>(i);
    const int64_t d = DistanceSquared(m, point);
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int32_t>(i);
    }
  }
  return best;
}

TRect MonitorAt(const std::vector<TRect>& monitors, const TRect& screen, TPoint point) {
  const int32_t index = MonitorIndexAt(monitors, point);
  return index >= 0 ? monitors[static_cast<size_t>(index)] : screen;
}

std::vector<TRect> OrderMonitors(const std::vector<ListedMonitor>& listed, const TRect& screen) {
  std::vector<TRect> ordered;
  const ListedMonitor* primary = nullptr;
  for (const ListedMonitor& m : listed) {
    // The first non-empty monitor is taken, then replaced only by the first one marked primary; an
    // empty monitor is passed over even when it is marked.
    if (!m.rect.IsEmpty() && (primary == nullptr || (m.primary && !primary->primary))) primary = &m;
  }
  if (primary == nullptr) return {screen};
  ordered.push_back(primary->rect);
  for (const ListedMonitor& m : listed) {
    if (&m != primary && !m.rect.IsEmpty()) ordered.push_back(m.rect);
  }
  return ordered;
}

std::vector<TRect> ShowMonitors(const std::vector<TRect>& ordered, bool slidesOnEveryMonitor) {
  if (ordered.empty()) return {};
  std::vector<TRect> shows{ordered.front()};
  const std::vector<TRect> others(ordered.begin() + 1, ordered.end());
  const MonitorPlan plan = PlanMonitors(others, ordered.front(), slidesOnEveryMonitor);
  shows.insert(shows.end(), plan.shows.begin(), plan.shows.end());
  return shows;
}

bool FitsSlides(const TRect& windowRect, const std::vector<TRect>& monitors, const TRect& screen) {
  const TPoint centre{windowRect.Left + windowRect.Width() / 2, windowRect.Top + windowRect.Height() / 2};
  const TRect monitor = MonitorAt(monitors, screen, centre);
  // One smaller dimension is enough: a 1920 by 1050 window on a 1920 by 1080 monitor fits.
  return windowRect.Width() < monitor.Width() || windowRect.Height() < monitor.Height();
}

int32_t RefreshRateOfMode(uint64_t dotClockHz, uint32_t horizontalTotal, uint32_t verticalTotal, bool interlaced,
                          bool doubleScan) {
  if (dotClockHz == 0 || horizontalTotal == 0 || verticalTotal == 0) return 0;
  uint64_t lines = verticalTotal;
  if (doubleScan) lines *= 2;
  uint64_t pixels = static_cast<uint64_t>(horizontalTotal) * lines;
  uint64_t clock = dotClockHz;
  if (interlaced) clock *= 2;
  // The result is rounded to nearest: 148500000 Hz over 2200 by 1125 = 2475000 pixels gives 60.
  return static_cast<int32_t>((clock + pixels / 2) / pixels);
}

}  // namespace pavonix::x11
