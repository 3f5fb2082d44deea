// What one module process does with the window it is given, by the package's
// monitor option and the window's place among the monitors.
//
// XScreenSaver starts one module per monitor, each on a window that covers its
// monitor.  Each module finds its monitor from its window's centre (RandR's
// monitors, numbered as on Windows: 0 the primary, then the others in the order
// RandR lists them) and plays its part of the show:
// - `primary`: the primary's module shows the slides, the others stay black;
// - `each`: every module shows slides of its own, monitor k offset by k, in step
//   with the others (lockstep.h);
// - `same`: every module shows the same slide with the same effect, in step.
// A window smaller than its monitor (XScreenSaver's preview pane, a window of the
// user's) is a preview: the slides fitted, as ever, and no continuing.  A window
// over several monitors (the root window of a screen with more than one) shows
// one show over all of it, as before.
//
// The music and the continue state belong to one module only: the primary's.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/geometry.h"
#include "engine/package/package_options.h"

namespace pavonix::x11 {

struct ModuleRole {
  // False: the window stays black.
  bool slides = true;
  // The show's monitor the window is on (0 the primary), and how many monitors
  // of the show show slides.
  int32_t monitor = 0;
  int32_t monitors = 1;
  // Slides larger than the window are shrunk to fit it.
  bool fit = false;
  // In step with the modules on the other monitors, through the show's plan.
  bool lockstep = false;
  // The show goes on where the last one stopped; only one module records.
  bool continues = false;
  bool recordsContinue = false;
  // The music may play here (the module's options still decide).
  bool music = true;

  friend bool operator==(const ModuleRole&, const ModuleRole&) = default;
};

// monitors: in the show's order (OrderMonitors); window: where the module's
// window lies, in root coordinates.
ModuleRole DecideModuleRole(const PackageOptions& options, const std::vector<TRect>& monitors, const TRect& window);

}  // namespace pavonix::x11
