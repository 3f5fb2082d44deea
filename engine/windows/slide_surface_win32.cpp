#include "engine/windows/slide_surface_win32.h"

#include "engine/package/saver_comm.h"
#include "engine/transitions/slide_thread.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace pavonix {
namespace {

// The first thread is the primary monitor's, which alone repaints what the
// password prompt uncovers.  All are asked to stop before the first is waited
// for, so that they end together.
class RunningSlideThreads final : public ShowThread {
 public:
  explicit RunningSlideThreads(std::vector<std::unique_ptr<SlideThread>> threads) : threads_(std::move(threads)) {}
  ~RunningSlideThreads() override {
    Terminate();
    threads_.clear();
  }
  void Terminate() override {
    for (const auto& thread : threads_) thread->Terminate();
  }
  void IncludeRect(const TRect& r) override {
    if (!threads_.empty()) threads_.front()->IncludeRect(r);
  }

 private:
  std::vector<std::unique_ptr<SlideThread>> threads_;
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

std::unique_ptr<ShowThread> RunningThreads(std::vector<std::unique_ptr<SlideThread>> threads) {
  return std::make_unique<RunningSlideThreads>(std::move(threads));
}

SlideSurface::SlideSurface(HWND window, int32_t width, int32_t height, WindowPresenter::Pacing pacing)
    : canvas_(width, height), presenter_(window, canvas_, pacing) {}

std::unique_ptr<ShowThread> SlideSurface::StartThread(std::function<int32_t()> fitToRect,
                                                      std::function<void()> threadStart) {
  std::vector<std::unique_ptr<SlideThread>> threads;
  threads.push_back(SlideThread::StartShow(Environment(std::move(fitToRect), std::move(threadStart))));
  return RunningThreads(std::move(threads));
}

SlideThreadEnvironment SlideSurface::Environment(std::function<int32_t()> fitToRect,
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
  // The helper that reads the next slide ahead computes as the slide thread does.
  environment.helperStart = [] { MaskFloatingPointExceptions(); };
  return environment;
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
