// The monitors beside the primary one, for the full-screen show.
//
// The show window keeps the primary monitor exactly as on a single monitor: its
// size, its canvas and its slide thread do not change.  Every other monitor gets
// a window of its own, topmost, owned by the show window (so it goes when the
// show window goes, and stays in front with it) and never activated: with slides
// on every monitor (each, same) a monitor window with a drawing surface of the
// monitor's size, otherwise (and for what overlaps another window) a black cover.
// Input that reaches any of them goes on to the show window as if it had come
// there, so keys, clicks and the mouse-move allowance count alike on every
// monitor.  The password prompt is owned by the show window, which lies wholly
// on the primary monitor, so the system places the prompt there.
//
// Threads: the show window's thread only.  The surfaces are drawn on by slide
// threads, which the show ends before these windows go.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "engine/graphics/geometry.h"
#include "engine/windows/presenter_win32.h"

namespace pavonix {

// The rectangles of the monitors, in screen coordinates; empty where the system
// cannot list them.
std::vector<TRect> DisplayMonitors();

class MonitorCoverWindow;
class SlideSurface;

class MonitorCoverWindows {
 public:
  MonitorCoverWindows();
  ~MonitorCoverWindows();
  MonitorCoverWindows(const MonitorCoverWindows&) = delete;
  MonitorCoverWindows& operator=(const MonitorCoverWindows&) = delete;

  // Makes the windows (hidden) for the monitors as they are now, around showRect,
  // the show window's rectangle on the primary monitor: one that shows slides
  // for every separate monitor when slidesOnEveryMonitor, black covers for the
  // rest.
  void Cover(HWND showWindow, const TRect& showRect, bool slidesOnEveryMonitor);
  // Shows them without activating any.
  void Show();
  size_t Count() const { return covers_.size(); }

  // The monitors that show slides, in the order of their numbers (1, 2, ...).
  size_t ShowCount() const { return shows_.size(); }
  // Gives monitor window i (0-based: monitor i + 1) its drawing surface.
  SlideSurface& MakeSurface(size_t i, WindowPresenter::Pacing pacing);

 private:
  std::vector<std::unique_ptr<MonitorCoverWindow>> covers_;
  std::vector<MonitorCoverWindow*> shows_;
};

}  // namespace pavonix
