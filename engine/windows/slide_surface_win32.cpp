#include "engine/windows/slide_surface_win32.h"

#include "engine/package/saver_comm.h"
#include "engine/transitions/slide_thread.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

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

#if defined(__x86_64__) || defined(__i386__)
// MXCSR exists only on processors with SSE, which every x86_64 has; a 32-bit
// build asks the processor first.
__attribute__((target("sse"))) void MaskSseExceptions() { _mm_setcsr(_mm_getcsr() | 0x1F80); }
#endif

}  // namespace

// Every floating-point exception is masked, so that a fault in the arithmetic
// of these threads (a division by zero, an overflow, an invalid operation, in our
// code or in a library's) gives an infinite or undefined value instead of a
// hardware exception.  Unmasked, such an exception would not become a C++
// exception that the slide thread's error handling catches: it would end the
// process, with the screen still covered and the cursor hidden.
//
// The x87 word is 0x133F: all six exceptions masked, 64-bit precision, rounding to
// nearest (bit 12, the old infinity control, is ignored by every processor since
// the 80387).  Where the arithmetic runs in SSE registers (all of the x86_64
// build), MXCSR gets all six masks too.  The word is set here, not left to the
// start-up code, although that gives the same masks: MinGW-w64's start-up runs
// fninit (0x037F) on the main thread and again in every std::thread, while a
// thread that the system starts keeps the system's 0x027F (53-bit precision),
// and the i686 build computes its doubles on the x87, where the precision counts.
void MaskFloatingPointExceptions() {
#if defined(__x86_64__) || defined(__i386__)
  const uint16_t x87 = 0x133F;
  __asm__ volatile("fldcw %0" : : "m"(x87));
#if defined(__x86_64__)
  MaskSseExceptions();
#else
  if (__builtin_cpu_supports("sse")) MaskSseExceptions();
#endif
#endif
}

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
  environment.raisePriority = [threadStart = std::move(threadStart)] {
    MaskFloatingPointExceptions();
    if (threadStart) threadStart();
  };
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
