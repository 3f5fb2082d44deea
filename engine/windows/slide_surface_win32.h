// A window's drawing surface for the slideshow: the canvas the slide thread
// draws on and the presenter that shows it.  The full-screen show and the preview
// each own one; whoever owns it destroys the slide thread first.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/graphics/canvas.h"
#include "engine/show/full_screen.h"
#include "engine/transitions/slide_thread.h"
#include "engine/windows/presenter_win32.h"

namespace pavonix {

class SlideSurface {
 public:
  // The canvas covers the window's client area of width x height, black.
  SlideSurface(HWND window, int32_t width, int32_t height,
               WindowPresenter::Pacing pacing = WindowPresenter::Pacing::ToDisplay);

  // What a slide thread over (0, 0, width, height) of the canvas needs: the
  // canvas, the process's package, the presenter.  fitToRect is the
  // process-wide flag the thread reads in every pass; threadStart runs on the
  // slide thread before its first pass, after MaskFloatingPointExceptions.
  SlideThreadEnvironment Environment(std::function<int32_t()> fitToRect, std::function<void()> threadStart);

  // Starts the slideshow over (0, 0, width, height) of the canvas.
  std::unique_ptr<ShowThread> StartThread(std::function<int32_t()> fitToRect, std::function<void()> threadStart);

  // WM_PAINT: the invalid area from the canvas.
  void Paint(HDC dc, const RECT& area) { presenter_.Repaint(dc, area); }

  Canvas& GetCanvas() { return canvas_; }
  WindowPresenter& GetPresenter() { return presenter_; }

 private:
  Canvas canvas_;
  WindowPresenter presenter_;
};

// The floating-point environment of the show and the preview: every exception
// masked, for the calling thread.  Both modes call it on their window's thread
// before anything else runs, and the slide thread calls it before its first pass.
void MaskFloatingPointExceptions();

// The window's side of running slide threads: each is asked to stop by
// Terminate and waited for when the object goes.
std::unique_ptr<ShowThread> RunningThreads(std::vector<std::unique_ptr<SlideThread>> threads);

// WM_PAINT for a window whose surface may not exist yet: the surface paints, or
// the area is filled black.
void PaintSurface(HWND window, SlideSurface* surface, const std::function<void(const RECT&)>& beforePaint = {});

}  // namespace pavonix
