/*
 * Works out one module's part of the show from where its window lies. The window's centre picks
 * the monitor, and a window smaller than that monitor is a preview that fits its slides. A window
 * larger than it, or any window when there is only one monitor, gives one show over the window.
 * Only a window that matches its monitor gets a numbered place among the monitors.
 */
#include "engine/x11/module_role.h"

#include "engine/x11/placement.h"

namespace pavonix::x11 {

ModuleRole DecideModuleRole(const PackageOptions& options, const std::vector<TRect>& monitors, const TRect& window) {
  ModuleRole role;
  const TRect screen = window;
  const TPoint centre{window.Left + window.Width() / 2, window.Top + window.Height() / 2};
  const TRect own = MonitorAt(monitors, screen, centre);
  // Smaller in either direction is enough; continuing stays off for a preview.
  if (window.Width() < own.Width() || window.Height() < own.Height()) {
    // A preview.
    role.fit = true;
    return role;
  }
  role.continues = options.continueShow;
  role.recordsContinue = options.continueShow;
  // Over more than the one monitor: one show over all of it.
  if (monitors.size() <= 1 || window.Width() > own.Width() || window.Height() > own.Height()) return role;
  const std::vector<TRect> shows = ShowMonitors(monitors, true);
  const int32_t index = MonitorIndexAt(shows, centre);
  // An index below 1 counts as the primary, 0.
  role.monitor = index > 0 ? index : 0;
  if (options.monitors == MonitorsMode::Primary) {
    // Under primary, every module but the primary's stays black, silent and without continuing.
    if (role.monitor > 0) {
      role.slides = false;
      role.continues = false;
      role.recordsContinue = false;
      role.music = false;
    }
    return role;
  }
  role.monitors = static_cast<int32_t>(shows.size());
  role.lockstep = role.monitors > 1;
  role.fit = role.monitor > 0;
  role.recordsContinue = options.continueShow && role.monitor == 0;
  role.music = role.monitor == 0;
  return role;
}

}  // namespace pavonix::x11
