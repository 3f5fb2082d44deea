// Where the show goes on an X screen, and how it places its slides.
//
// A window that covers a whole monitor shows the slides as the Windows show does:
// at their own size, centred, a larger one cut at the edges.  A smaller window,
// such as XScreenSaver's preview pane or a window a user has made smaller, fits
// them as the Windows preview does: a slide larger than the window is scaled down,
// keeping its proportions, and centred.
//
// The monitors of a show are numbered as on Windows: 0 is the primary, then the
// others in the order the system (RandR) lists them.
//
// Rectangles are in root-window coordinates, half-open, as everywhere in the
// engine.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/geometry.h"

namespace pavonix::x11 {

// A monitor as RandR lists it.
struct ListedMonitor {
  TRect rect;
  bool primary = false;
};

// The monitors in the show's order: the primary first (the one RandR marks, else
// the first it lists), then the others in the order RandR lists them.  Empty ones
// are left out; without any, the screen stands in for the one monitor.
std::vector<TRect> OrderMonitors(const std::vector<ListedMonitor>& listed, const TRect& screen);

// The monitors that show slides, the primary (ordered[0]) first.  With slides on
// every monitor, also each other monitor that overlaps neither the primary nor a
// monitor taken before it (PlanMonitors: a clone or an overlapping monitor is
// covered in black instead).  Monitor k of a show is the k-th of these.
std::vector<TRect> ShowMonitors(const std::vector<TRect>& ordered, bool slidesOnEveryMonitor);

// The index of the monitor that holds point, else of the one nearest to it; -1
// when there is no monitor that is not empty.
int32_t MonitorIndexAt(const std::vector<TRect>& monitors, TPoint point);

// The monitor that holds point, else the one nearest to it (the pointer may sit
// in a gap between monitors of different sizes); the screen when there are no
// monitors.
TRect MonitorAt(const std::vector<TRect>& monitors, const TRect& screen, TPoint point);

// True when a window at windowRect fits the slides into itself (the preview's
// placement): when it does not cover the whole of the monitor that holds its
// centre.  Without monitors the screen stands in for one.
bool FitsSlides(const TRect& windowRect, const std::vector<TRect>& monitors, const TRect& screen);

// The display's refresh rate in Hz from a mode line, rounded to the nearest whole
// number, or 0 when the mode does not tell (a virtual screen reports no clock).
// Interlaced modes show twice the fields, double-scanned ones half.
int32_t RefreshRateOfMode(uint64_t dotClockHz, uint32_t horizontalTotal, uint32_t verticalTotal, bool interlaced,
                          bool doubleScan);

}  // namespace pavonix::x11
