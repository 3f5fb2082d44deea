#include "engine/windows/frame_pacer.h"

#include <utility>

namespace pavonix {

namespace {

constexpr int32_t kUnknownRefreshHz = 60;

}  // namespace

FramePacer::FramePacer(PacingClock& clock, int32_t refreshHz, std::function<bool()> waitForRefresh)
    : clock_(clock),
      interval_(1000000 / (refreshHz > 1 ? refreshHz : kUnknownRefreshHz)),
      waitForRefresh_(std::move(waitForRefresh)) {}

void FramePacer::BeforeFrame() {
  if (!anyFrame_) return;
  const int64_t elapsed = clock_.NowMicroseconds() - lastFrame_;
  if (elapsed >= interval_) return;
  // The compositor knows when the refresh really comes: once it has shown the
  // next one, the previous frame has been on the screen.  Without it, the clock.
  if (waitForRefresh_ && waitForRefresh_()) return;
  const int64_t left = interval_ - (clock_.NowMicroseconds() - lastFrame_);
  if (left > 0) clock_.SleepMicroseconds(left);
}

void FramePacer::AfterFrame() {
  lastFrame_ = clock_.NowMicroseconds();
  anyFrame_ = true;
}

}  // namespace pavonix
