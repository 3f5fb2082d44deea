// The pause after a pass with the slide moving: a frame at every refresh.
#include <algorithm>
#include <mutex>

#include "engine/transitions/slide_thread.h"
#include "engine/transitions/stretch_blt.h"

namespace pavonix {
namespace {

// The frame interval where the presenter does not pace frames itself: the
// thread then keeps to it with the clock.
constexpr int64_t kUnpacedFrameUs = 16667;

// The last frame of the motion becomes the previous slide: the next transition
// starts from what the screen shows.
void KeepShownFrame(Canvas& canvas, const TRect& dest, Bitmap& previous) {
  if (dest.IsEmpty()) return;
  std::lock_guard<std::mutex> hold(canvas.Lock());
  BitBlt(previous, dest.Left, dest.Top, dest.Width(), dest.Height(), canvas.Pixels(), dest.Left, dest.Top);
}

}  // namespace

void TPreviewScreensaverThread::MoveInPause(int32_t picture) {
  const int64_t pauseUs = static_cast<int64_t>(PauseLengthMs(false)) * 1000;
  const int64_t paced = environment_.presenter ? environment_.presenter->RefreshIntervalUs() : 0;
  const int64_t frameUs = paced > 0 ? paced : kUnpacedFrameUs;
  const int64_t startMs = clock_->NowMs();
  FrameLog* const log = Log();
  if (log) log->BeginMotion(PassNumber(), picture);
  for (Mirror& mirror : Mirrors()) {
    if (mirror.target.frameLog) mirror.target.frameLog->BeginMotion(PassNumber(), picture);
  }
  // The next slide is read and composed while this one moves.
  StartAhead();
  // Frame f shows the motion at f frame intervals into the pause, so that the
  // picture moves by the same step every frame.  A frame that comes late skips
  // to where the clock says the motion is, so that the speed never lurches.
  for (int64_t f = 1; !Terminated(); ++f) {
    const int64_t elapsedUs = (clock_->NowMs() - startMs) * 1000;
    if (elapsedUs > f * frameUs + frameUs) f = elapsedUs / frameUs;
    if (f * frameUs >= pauseUs) break;
    if (paced == 0 && elapsedUs + 1000 < f * frameUs) {
      clock_->Wait(static_cast<int32_t>((f * frameUs - elapsedUs) / 1000), stop_);
      if (Terminated()) break;
    }
    const double t = static_cast<double>(f * frameUs) / static_cast<double>(pauseUs);
    if (log) log->FrameStarts();
    const TRect changed = motion_.DrawFrame(*FCanvas, FPrevious, t);
    if (log) log->FrameDrawn();
    Present(changed);
    if (log) log->FramePresented(static_cast<int32_t>(f));
    for (Mirror& mirror : Mirrors()) {
      FrameLog* const mirrorLog = mirror.target.frameLog;
      if (mirrorLog) mirrorLog->FrameStarts();
      const TRect mirrorChanged = mirror.motion.DrawFrame(*mirror.target.canvas, mirror.previous, t);
      if (mirrorLog) mirrorLog->FrameDrawn();
      if (mirror.target.presenter) mirror.target.presenter->Present(mirrorChanged);
      if (mirrorLog) mirrorLog->FramePresented(static_cast<int32_t>(f));
    }
    AdvanceAhead(false);
  }
  AdvanceAhead(false);
  if (log) log->EndTransition();
  for (Mirror& mirror : Mirrors()) {
    if (mirror.target.frameLog) mirror.target.frameLog->EndTransition();
  }
  KeepShownFrame(*FCanvas, motion_.Layout().dest, FPrevious);
  for (Mirror& mirror : Mirrors()) KeepShownFrame(*mirror.target.canvas, mirror.motion.Layout().dest, mirror.previous);
  motion_.Release();
  for (Mirror& mirror : Mirrors()) mirror.motion.Release();
  const int64_t leftMs = pauseUs / 1000 - (clock_->NowMs() - startMs);
  if (leftMs > 0 && !Terminated()) clock_->Wait(static_cast<int32_t>(leftMs), stop_);
}

}  // namespace pavonix
