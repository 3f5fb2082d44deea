// Black windows over the monitors beside the primary one, for the full-screen show.
//
// The show window keeps the primary monitor exactly as on a single monitor: its
// size, its canvas and its slide thread do not change.  Every other monitor gets
// a window of its own that is black, topmost, owned by the show window (so it
// goes when the show window goes, and stays in front with it) and never
// activated.  Input that reaches a cover goes on to the show window as if it had
// come there, so keys, clicks and the mouse-move allowance count alike on every
// monitor.  The password prompt is owned by the show window, which lies wholly on
// the primary monitor, so the system places the prompt there.
//
// Threads: the show window's thread only.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "engine/graphics/geometry.h"

namespace pavonix {

// The rectangles of the monitors, in screen coordinates; empty where the system
// cannot list them.
std::vector<TRect> DisplayMonitors();

class MonitorCoverWindow;

class MonitorCoverWindows {
 public:
  MonitorCoverWindows();
  ~MonitorCoverWindows();
  MonitorCoverWindows(const MonitorCoverWindows&) = delete;
  MonitorCoverWindows& operator=(const MonitorCoverWindows&) = delete;

  // Makes the covers (hidden) for the monitors as they are now, around showRect,
  // the show window's rectangle on the primary monitor.
  void Cover(HWND showWindow, const TRect& showRect);
  // Shows them without activating any.
  void Show();
  size_t Count() const { return covers_.size(); }

 private:
  std::vector<std::unique_ptr<MonitorCoverWindow>> covers_;
};

}  // namespace pavonix
