#include "engine/show/frame_pacer.h"

namespace pavonix {

namespace {

constexpr int32_t kUnknownRefreshHz = 60;

}  // namespace

FramePacer::FramePacer(PacingClock& clock, int32_t refreshHz, Compositor* compositor)
    : clock_(clock), interval_(1000000 / (refreshHz > 1 ? refreshHz : kUnknownRefreshHz)), compositor_(compositor) {}

void FramePacer::BeforeFrame() {
  const int64_t now = clock_.NowMicroseconds();
  const int64_t sincePrevious = now - lastFrame_;
  if (!anyFrame_ || sincePrevious >= kNewTransitionGapUs || framesSinceAsked_ >= kFramesPerTransition) {
    composed_ = compositor_ != nullptr && compositor_->Enabled();
    framesSinceAsked_ = 0;
  }
  ++framesSinceAsked_;
  if (!anyFrame_ || sincePrevious >= interval_) {
    // The first frame, or one after a pause of a refresh or more: it goes at once.
    lastFrame_ = now;
    anyFrame_ = true;
    return;
  }
  int64_t refresh = -1;
  if (composed_) {
    compositor_->WaitForRefresh();
    const int64_t flushed = clock_.NowMicroseconds();
    // A flush that had to wait ended at a refresh; one that came back at once
    // tells nothing.
    if (flushed - now >= interval_ / 8) refresh = flushed;
  }
  const int64_t left = interval_ - (clock_.NowMicroseconds() - lastFrame_);
  if (left > 0) clock_.SleepMicroseconds(left);
  lastFrame_ = refresh >= 0 ? refresh : clock_.NowMicroseconds();
}

}  // namespace pavonix
