#include "engine/windows/full_screen_covers_win32.h"

#include "engine/show/full_screen.h"
#include "engine/windows/slide_surface_win32.h"
#include "ui/window_win32.h"

namespace pavonix {

class MonitorCoverWindow final : public ui::Window {
 public:
  MonitorCoverWindow(HWND showWindow, const TRect& r) : showWindow_(showWindow), size_(r) {
    CreateSpec spec;
    spec.style = WS_POPUP;
    spec.exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    spec.x = r.Left;
    spec.y = r.Top;
    spec.width = r.Width();
    spec.height = r.Height();
    spec.parent = showWindow;  // a popup's parent is its owner
    ClassSpec windowClass;
    windowClass.name = "PavonixFullScreenCover";
    windowClass.background = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    Create(windowClass, spec);
  }

  // Destroyed with the window object, after every slide thread has ended.
  SlideSurface& MakeSurface(WindowPresenter::Pacing pacing) {
    surface_ = std::make_unique<SlideSurface>(Handle(), size_.Width(), size_.Height(), pacing);
    return *surface_;
  }

 private:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      // The show's input, handled by the show window; the mouse position in it is
      // not used.
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_XBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP:
      case WM_XBUTTONUP:
      case WM_MOUSEMOVE:
        return SendMessageA(showWindow_, message, wParam, lParam);
      case WM_MOUSEACTIVATE:
        // A click here must not bring a cover in front of the show's own window
        // or take the keyboard from it.
        return MA_NOACTIVATE;
      case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 1;
        break;
      case WM_ERASEBKGND:
        // A monitor with slides paints every pixel from its canvas.
        if (surface_) return 1;
        break;
      case WM_PAINT:
        if (surface_) {
          PaintSurface(Handle(), surface_.get());
          return 0;
        }
        break;
      case WM_CLOSE:
        // A monitor must never be left uncovered while the show runs: a close
        // asked of one cover is a close of the show.
        PostMessageA(showWindow_, WM_CLOSE, 0, 0);
        return 0;
      default:
        break;
    }
    return DefaultProc(message, wParam, lParam);
  }

  HWND showWindow_;
  TRect size_;
  std::unique_ptr<SlideSurface> surface_;
};

namespace {

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT r, LPARAM list) {
  reinterpret_cast<std::vector<TRect>*>(list)->push_back(TRect{r->left, r->top, r->right, r->bottom});
  return TRUE;
}

}  // namespace

std::vector<TRect> DisplayMonitors() {
  std::vector<TRect> monitors;
  if (!EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors))) monitors.clear();
  return monitors;
}

MonitorCoverWindows::MonitorCoverWindows() = default;
MonitorCoverWindows::~MonitorCoverWindows() = default;

void MonitorCoverWindows::Cover(HWND showWindow, const TRect& showRect, bool slidesOnEveryMonitor) {
  shows_.clear();
  covers_.clear();
  // One monitor, the usual case, costs the list of monitors and nothing more.
  const MonitorPlan plan = PlanMonitors(DisplayMonitors(), showRect, slidesOnEveryMonitor);
  for (const TRect& r : plan.shows) {
    covers_.push_back(std::make_unique<MonitorCoverWindow>(showWindow, r));
    shows_.push_back(covers_.back().get());
  }
  for (const TRect& r : plan.covers) covers_.push_back(std::make_unique<MonitorCoverWindow>(showWindow, r));
}

SlideSurface& MonitorCoverWindows::MakeSurface(size_t i, WindowPresenter::Pacing pacing) {
  return shows_.at(i)->MakeSurface(pacing);
}

void MonitorCoverWindows::Show() {
  for (const auto& cover : covers_) {
    if (cover->Exists()) ShowWindow(cover->Handle(), SW_SHOWNOACTIVATE);
  }
}

}  // namespace pavonix
