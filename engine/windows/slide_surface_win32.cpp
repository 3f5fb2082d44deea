#include "engine/windows/slide_surface_win32.h"

#include "engine/package/saver_comm.h"
#include "engine/transitions/slide_thread.h"

namespace pavonix {
namespace {

class RunningSlideThread final : public ShowThread {
 public:
  explicit RunningSlideThread(std::unique_ptr<SlideThread> thread) : thread_(std::move(thread)) {}
  void Terminate() override { thread_->Terminate(); }
  void IncludeRect(const TRect& r) override { thread_->IncludeRect(r); }

 private:
  std::unique_ptr<SlideThread> thread_;
};

}  // namespace

SlideSurface::SlideSurface(HWND window, int32_t width, int32_t height)
    : canvas_(width, height), presenter_(window, canvas_) {}

std::unique_ptr<ShowThread> SlideSurface::StartThread(std::function<int32_t()> fitToRect,
                                                      std::function<void()> threadStart) {
  SlideThreadEnvironment environment;
  environment.canvas = &canvas_;
  environment.targetRect = canvas_.Pixels().Bounds();
  environment.header = &ProcessSaverComm().Header();
  environment.loadSlide = [](Bitmap& picture, int32_t index) { ProcessSaverComm().LoadSlide(picture, index); };
  environment.fitToRect = std::move(fitToRect);
  environment.presenter = &presenter_;
  environment.raisePriority = std::move(threadStart);
  return std::make_unique<RunningSlideThread>(SlideThread::StartShow(environment));
}

void PaintSurface(HWND window, SlideSurface* surface, const std::function<void(const RECT&)>& beforePaint) {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(window, &ps);
  if (dc != nullptr) {
    if (beforePaint) beforePaint(ps.rcPaint);
    if (surface != nullptr) {
      surface->Paint(dc, ps.rcPaint);
    } else {
      FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
  }
  EndPaint(window, &ps);
}

}  // namespace pavonix
