#include "engine/windows/preview_win32.h"

#include <windows.h>

#include <atomic>
#include <memory>

#include "engine/show/full_screen.h"
#include "engine/transitions/slide_thread.h"
#include "engine/windows/full_screen_win32.h"
#include "engine/windows/slide_surface_win32.h"
#include "ui/window_win32.h"

namespace pavonix {
namespace {

// 1 while the preview exists: the slide thread then shrinks slides to fit.
std::atomic<int32_t> FitToRect{0};

constexpr UINT_PTR kParentWatch = 1;
// The preview ends within a second after its area has gone.
constexpr UINT kParentWatchMs = 500;

class PreviewWindow final : public ui::Window {
 public:
  explicit PreviewWindow(HWND parent) : parent_(parent) {
    RECT parentRect{};
    GetWindowRect(parent, &parentRect);
    CreateSpec spec;
    spec.style = WS_CHILD | WS_VISIBLE | WS_DISABLED;
    spec.x = 0;
    spec.y = 0;
    spec.width = parentRect.right - parentRect.left;
    spec.height = parentRect.bottom - parentRect.top;
    spec.parent = parent;
    ClassSpec windowClass;
    windowClass.name = "PavonixPreview";
    windowClass.background = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    Create(windowClass, spec);
    width_ = spec.width;
    height_ = spec.height;
    FitToRect = 1;
    StartTimer(kParentWatch, kParentWatchMs);
  }

  ~PreviewWindow() override { FormDestroy(); }

  void FormShow() {
    if (FThread != nullptr || width_ <= 0 || height_ <= 0) return;
    surface_ = std::make_unique<SlideSurface>(Handle(), width_, height_);
    FThread = surface_->StartThread([] { return FitToRect.load(); }, [] { RaiseSlideThreadPriority(); });
  }

 private:
  void FormDestroy() {
    // The thread ends before the surface it draws on.
    FThread.reset();
    FitToRect = 0;
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT:
        PaintSurface(Handle(), surface_.get());
        return 0;
      case WM_TIMER:
        // The dialog may take the preview area away without telling us.
        if (wParam == kParentWatch && !IsWindow(parent_)) DestroyWindow(Handle());
        return 0;
      case WM_DESTROY:
        // The window is still whole here: the thread ends before its frames would
        // go to a window that no longer exists.
        FThread.reset();
        PostQuitMessage(0);
        return 0;
      default:
        return DefaultProc(message, wParam, lParam);
    }
  }

  HWND parent_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::unique_ptr<SlideSurface> surface_;
  std::unique_ptr<ShowThread> FThread;
};

}  // namespace

int RunPreview(int32_t parentWindow) {
  const HWND parent = reinterpret_cast<HWND>(static_cast<INT_PTR>(parentWindow));
  // A handle that names no window has no area to draw in.
  if (!IsWindow(parent)) return 0;
  if (!OpenPackageForShow()) return 1;
  MaskFloatingPointExceptions();
  PreviewWindow window(parent);
  window.FormShow();
  ui::RunMessageLoop();
  return 0;
}

}  // namespace pavonix
