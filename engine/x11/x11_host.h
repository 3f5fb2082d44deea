// The show's host on X (ShowHost): the windows the show draws on, one show
// session on each, the cursor, and the end of the show when a window goes.
//
// A module under XScreenSaver has one window, someone else's, which may change
// its size; the stand-alone viewer has windows of its own (screen_windows.h),
// one per monitor that shows slides, which keep their size.
//
// Threads: everything here runs on the main loop's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/graphics/geometry.h"
#include "engine/show/full_screen.h"
#include "engine/x11/main_loop.h"
#include "engine/x11/show_session.h"
#include "engine/x11/signal_pipe.h"

// Xlib's own, which the users of this header include after theirs.
struct _XDisplay;

namespace pavonix::x11 {

// One window and the session that shows on it.
struct HostSurface {
  unsigned long window = 0;
  ShowSession* session = nullptr;
  // The slides are fitted into the window whatever its size (a monitor other
  // than the primary); else only when the window is smaller than its monitor.
  bool fitAlways = false;
  // The windows of the session's mirrors, in the session's order.
  std::vector<unsigned long> mirrorWindows;
};

class X11Host final : public ShowHost {
 public:
  // cursorWindow: the window whose cursor the show hides, 0 for none (under
  // XScreenSaver, which hides it itself).  ownWindows: the surfaces' windows are
  // the viewer's own and cover their monitors exactly.
  X11Host(_XDisplay* display, std::vector<HostSurface> surfaces, unsigned long cursorWindow, bool ownWindows,
          MainLoop& loop, SignalPipe& signals, std::function<void()> ending);
  ~X11Host() override;

  // The window's new size (a host's window, the only surface): the show moves
  // to it, or ends when the window has gone.
  void Resize(int32_t width, int32_t height);
  // Puts the area of window back from its canvas (an Expose).
  void Repaint(unsigned long window, const TRect& area);
  // The host destroyed the window: the show ends as when it is told to.
  void WindowHasGone();
  void OnEndShow(std::function<void()> endShow) { endShow_ = std::move(endShow); }
  const std::vector<HostSurface>& Surfaces() const { return surfaces_; }

  // ShowHost
  bool OpenPackage() override { return true; }
  void CoverScreen() override {}
  void SetScreensaverRunning(bool) override {}
  void ShowCursor(bool show) override;
  // The pause before the first track: a signal cuts it short (and stays in the
  // pipe for the loop).
  void Sleep(int32_t ms) override;
  // The NT family: the system asks for passwords, the show does not.
  uint8_t OSVersionClass() override { return 5; }
  std::unique_ptr<ShowThread> StartSlideThread() override;
  void CloseWindow() override;

 private:
  // Whether surface's slides are fitted into its window; nothing when the window
  // has gone.
  std::optional<bool> Fits(const HostSurface& surface) const;

  _XDisplay* display_;
  std::vector<HostSurface> surfaces_;
  unsigned long cursorWindow_;
  bool ownWindows_;
  MainLoop& loop_;
  SignalPipe& signals_;
  std::function<void()> ending_;
  std::function<void()> endShow_;
  bool gone_ = false;
  unsigned long blankCursor_ = 0;
};

// The running sessions as TfrmFullScreen holds them: its terminate request
// reaches every session, and destroying it waits for every thread.
class SessionsThread final : public ShowThread {
 public:
  explicit SessionsThread(std::vector<ShowSession*> sessions) : sessions_(std::move(sessions)) {}
  ~SessionsThread() override;
  void Terminate() override;
  void IncludeRect(const TRect& r) override;

 private:
  std::vector<ShowSession*> sessions_;
};

}  // namespace pavonix::x11
