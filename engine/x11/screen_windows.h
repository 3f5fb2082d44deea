// The stand-alone viewer's windows: one black window over the whole screen, which
// takes the keyboard, the pointer's input and the hidden cursor, and inside it one
// window per monitor that shows slides (monitor 0, the primary, first).  Whatever
// lies outside those (the monitors of a show on the primary alone, a monitor
// that mirrors another) stays black.  The windows bypass the window manager, as
// screen lockers' windows do.
//
// Input on any of them reaches the outer window (the monitors' windows select
// none of it), so that a key, a click or the seventh move on any monitor ends the
// show; the monitors' windows inherit its cursor.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/geometry.h"

// Xlib's own, which the users of this header include after theirs.
struct _XDisplay;

namespace pavonix::x11 {

struct ScreenWindows {
  unsigned long outer = 0;
  // One per monitor given, in the same order.
  std::vector<unsigned long> monitors;
};

// Makes and maps the windows over the screen of display, one inside for each of
// monitors (root coordinates), and takes the keyboard once they show.
ScreenWindows MakeScreenWindows(_XDisplay* display, const std::vector<TRect>& monitors);

// Gives the keyboard back and destroys the windows.
void DestroyScreenWindows(_XDisplay* display, const ScreenWindows& windows);

}  // namespace pavonix::x11
