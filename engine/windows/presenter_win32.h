// Shows what the slide thread draws on a window.
//
// The presenter keeps a 32-bit DIB section the size of the canvas: each frame's
// changed part is converted into it under the canvas lock and copied to the
// window with BitBlt.  A repaint (WM_PAINT) copies from the canvas the same way,
// so an area that the password prompt uncovers never shows garbage.  Frames are
// paced to the display's refresh (FramePacer).
//
// Threads: Present runs on the slide thread, Repaint on the window's thread; the
// lock order is the canvas first, then the DIB.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>

#include "engine/graphics/canvas.h"
#include "engine/show/frame_pacer.h"
#include "ui/handles_win32.h"

namespace pavonix {

class WindowPresenter final : public Presenter {
 public:
  enum class Pacing {
    ToDisplay,  // each frame stays on the screen for at least one refresh
    None,       // frames go out as fast as they come (to measure the cost)
  };
  // canvas: the window's canvas; the DIB takes its size.
  WindowPresenter(HWND window, Canvas& canvas, Pacing pacing = Pacing::ToDisplay);
  ~WindowPresenter() override;
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  void Present(const TRect& changed) override;
  int64_t RefreshIntervalUs() const override { return pacer_ ? pacer_->IntervalMicroseconds() : 0; }
  // Repaints area of the window from the canvas, into dc.
  void Repaint(HDC dc, const RECT& area);


 private:
  void Convert(const TRect& area);

  HWND window_;
  Canvas& canvas_;
  std::mutex dibLock_;
  ui::GdiObject<HBITMAP> dib_;
  uint8_t* bits_ = nullptr;
  size_t stride_ = 0;
  HDC memory_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  std::unique_ptr<PacingClock> clock_;
  std::unique_ptr<Compositor> compositor_;
  std::unique_ptr<FramePacer> pacer_;
};

// The display's refresh rate in Hz, or 0 when the system does not know it.
int32_t DisplayRefreshRate(HWND window);

}  // namespace pavonix
