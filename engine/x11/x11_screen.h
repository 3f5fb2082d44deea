// What the module asks the X server about its screen: the monitors (RandR), the
// refresh rate of the monitor under a point, and where a window lies.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/geometry.h"
#include "engine/x11/placement.h"

// Xlib's own, which the users of this header include after theirs.
struct _XDisplay;

namespace pavonix::x11 {

// The screen's monitors as RandR lists them, in root coordinates; empty when it
// names none (a server without RandR 1.5).
std::vector<ListedMonitor> ListMonitors(_XDisplay* display, unsigned long root);

// The monitors in the show's order (OrderMonitors): the primary first.
std::vector<TRect> ScreenMonitors(_XDisplay* display, int screen);

// The refresh rate of the CRTC that shows point, else of the first one lit; 0
// when RandR does not tell (FramePacer then takes 60 Hz).
int32_t RefreshRateAt(_XDisplay* display, unsigned long root, TPoint point);

struct WindowPlace {
  TRect rect;  // in root coordinates
  bool ok = false;
};

// Where window lies on the screen; not ok once the window has gone.
WindowPlace PlaceOf(_XDisplay* display, unsigned long window);

}  // namespace pavonix::x11
