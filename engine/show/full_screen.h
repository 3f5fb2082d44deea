// The full-screen show: its exit rules and its orderly start and end.
//
// The window draws nothing; a slide thread draws on its canvas.  What the window
// itself decides is which input ends the show, how much mouse movement it
// tolerates, and that the cursor and the system's screensaver state come back
// exactly as they were, whichever way the show ends.  This class holds those
// rules; the Win32 window (full_screen_win32) turns messages into its handlers
// and gives it the system through ShowHost, so that every path can be tested.
//
// Threads: everything here runs on the window's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/geometry.h"
#include "engine/package/mpf_format.h"
#include "engine/show/password.h"
#include "engine/show/show_music.h"

namespace pavonix {

// The running slide thread, as the window uses it.
class ShowThread {
 public:
  // Destroying it stops the thread and waits for it to end.
  virtual ~ShowThread() = default;
  virtual void Terminate() = 0;
  virtual void IncludeRect(const TRect& r) = 0;
};

// What the show asks of the system and of its window.
class ShowHost {
 public:
  virtual ~ShowHost() = default;
  // Reads the package beside the engine; false when there is none.
  virtual bool OpenPackage() = 0;
  // Places the window at (0, 0) with the primary screen's size, and covers every
  // other monitor in black (MonitorCovers).
  virtual void CoverScreen() = 0;
  virtual void SetScreensaverRunning(bool running) = 0;
  virtual void ShowCursor(bool show) = 0;
  virtual void Sleep(int32_t ms) = 0;
  virtual uint8_t OSVersionClass() = 0;
  // Starts the slide thread on the window's canvas, over (0, 0, width, height).
  virtual std::unique_ptr<ShowThread> StartSlideThread() = 0;
  // Asks the window to close; its close handler follows.
  virtual void CloseWindow() = 0;
};

// What the show must cover besides its own window: the parts of the monitors
// that lie outside primary, the show window's rectangle on the primary monitor.
// Each monitor is cut around primary into at most four bands (above, below, left,
// right); a monitor inside primary (a clone) needs nothing.  The rectangles are in
// the same coordinates as the monitors, where the primary monitor's top-left
// corner is (0, 0) and the others may lie at negative coordinates.
std::vector<TRect> MonitorCovers(const std::vector<TRect>& monitors, const TRect& primary);

// What each monitor beside the primary shows.  With slides on every monitor
// (each, same), a monitor that overlaps neither the primary nor a monitor taken
// before it shows slides of its own, numbered 1, 2, ... in the order listed (the
// primary is 0); what is left (mirrored or overlapping monitors, and every other
// monitor of a show on the primary alone) is covered in black as MonitorCovers
// cuts it.
struct MonitorPlan {
  std::vector<TRect> shows;
  std::vector<TRect> covers;
};
MonitorPlan PlanMonitors(const std::vector<TRect>& monitors, const TRect& primary, bool slidesOnEveryMonitor);

// Set while an end-of-show request is handled, that is while the system's
// password prompt may cover part of the show.
extern uint8_t EndRequestActive;

class TfrmFullScreen {
 public:
  static constexpr int32_t kMoveAllowance = 6;

  // header: the process's in-memory package header, filled by OpenPackage.
  // music may be null (a show without music).
  TfrmFullScreen(ShowHost& host, PasswordSystem& passwords, const PackageHeader& header, ShowMusic* music);
  ~TfrmFullScreen();
  TfrmFullScreen(const TfrmFullScreen&) = delete;
  TfrmFullScreen& operator=(const TfrmFullScreen&) = delete;

  // False when there is no package: then nothing has changed and the process
  // ends with exit code 1.
  bool FormCreate();
  void FormShow();
  // clip: the area the window repaints.
  void FormPaint(const TRect& clip);
  // Every close, whether from EndShow or asked for by the system.
  void FormClose();
  void FormDestroy();
  // Waits for a thread that has been told to stop.  The window calls it before its
  // handle goes, so that no frame is drawn into a window being destroyed.
  void WaitForStoppedThread() { stoppedThread_.reset(); }

  // Input.
  void KeyDown() { TryEndShow(); }
  void SysKeyDown() { TryEndShow(); }
  void FormMouseDown() { TryEndShow(); }
  void FormMouseUp() { TryEndShow(); }
  void FormMouseMove();
  void Timer1Timer();

  void TryEndShow();
  void EndShow();
  void CountMouseMove();

  int32_t FMoveAllowance = kMoveAllowance;
  bool Running() const { return FThread != nullptr; }

 private:
  // Gives the cursor and the screensaver state back, once.
  void RestoreSystemState();
  // Stops the thread without waiting: it ends on its own, and is waited for
  // when the window is destroyed.
  void StopThread();

  ShowHost& host_;
  PasswordSystem& passwords_;
  const PackageHeader& header_;
  ShowMusic* music_;
  std::unique_ptr<ShowThread> FThread;
  std::unique_ptr<ShowThread> stoppedThread_;
  bool systemStateChanged_ = false;
};

}  // namespace pavonix
