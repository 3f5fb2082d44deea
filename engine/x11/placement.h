// Where the show goes on an X screen, and how it places its slides.
//
// A window that covers a whole monitor shows the slides as the Windows show does:
// at their own size, centred, a larger one cut at the edges.  A smaller window,
// such as XScreenSaver's preview pane or a window a user has made smaller, fits
// them as the Windows preview does: a slide larger than the window is scaled down,
// keeping its proportions, and centred.
//
// Rectangles are in root-window coordinates, half-open, as everywhere in the
// engine.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/geometry.h"

namespace pavonix::x11 {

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
