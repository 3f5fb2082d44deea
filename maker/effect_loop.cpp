#include "maker/effect_loop.h"

#include <algorithm>
#include <mutex>

#include "engine/transitions/compose.h"

namespace pavonix::maker {
namespace {

Bitmap Composed(const Bitmap& picture, int32_t width, int32_t height) {
  Bitmap composed;
  ComposeSlide(composed, width, height, picture,
               PlacePicture(TRect{0, 0, width, height}, picture.Width(), picture.Height(), true));
  return composed;
}

}  // namespace

EffectLoop::EffectLoop(int32_t effect, const Bitmap& from, const Bitmap& to, int32_t width, int32_t height)
    : effect_(effect), from_(Composed(from, width, height)), to_(Composed(to, width, height)), random_(effect) {}

int32_t EffectLoop::Step(Canvas& canvas) {
  if (frame_ >= 21) {
    // A new round: the first slide, and a fresh pass with the same draws, so
    // that every round looks the same.
    std::lock_guard lock(canvas.Lock());
    canvas.Pixels().Assign(from_);
    previous_.Assign(from_);
    random_ = Xoshiro256(static_cast<uint64_t>(effect_));
    pass_ = std::make_unique<TransitionPass>(effect_, to_, previous_, random_);
    frame_ = -1;
    return kFirstSlideMs;
  }
  ++frame_;
  pass_->DrawFrame(canvas, 5 * frame_);
  if (frame_ == 20) {
    ++frame_;
    return kSecondSlideMs;
  }
  return std::max(pass_->PauseMs(), kLeastFrameMs);
}

}  // namespace pavonix::maker
