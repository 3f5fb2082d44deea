#include "engine/transitions/slide_thread.h"

#include <algorithm>
#include <stdexcept>

#include "engine/package/jpeg_decoder.h"
#include "engine/graphics/thread_scratch.h"
#include "engine/transitions/compose.h"
#include "engine/transitions/transition_pass.h"

namespace pavonix {
namespace {

constexpr int32_t kFramesPerTransition = 21;
constexpr int32_t kMinimumFailurePauseMs = 1000;
// Slides that fail one after another for this long make the show pause even
// before a whole cycle of them has failed: a package of thousands of broken slides
// must not keep the processor busy for the whole cycle.
constexpr int64_t kLongestFailingRunMs = 1000;
// A picture whose memory is larger than this many frames gives it back once it has
// been composed; smaller ones keep it for the next slide.
constexpr size_t kKeptPictureFrames = 2;

}  // namespace

// ---------------------------------------------------------------------------------
// TPreviewScreensaverBasics

TPreviewScreensaverBasics::TPreviewScreensaverBasics(const SlideThreadEnvironment& environment)
    : FTargetRect(environment.targetRect),
      FCanvas(environment.canvas),
      FWidth(environment.targetRect.Width()),
      FHeight(environment.targetRect.Height()),
      FInterval(environment.header ? environment.header->Interval() : 0),
      FRandomOrder(environment.header ? environment.header->RandomOrder() : 0),
      FImageCount(environment.header ? environment.header->ImageCount() : 0),
      FMotion(environment.header ? ReadPackageOptions(*environment.header).motion : MotionMode::Off),
      environment_(environment),
      random_(environment.random),
      clock_(environment.clock ? environment.clock : &SystemSlideClock::Instance()) {
  if (random_ == nullptr) {
    ownRandom_ = std::make_unique<Xoshiro256>(Xoshiro256::FromClock());
    random_ = ownRandom_.get();
  }
  // Only sized here; the thread paints it, so that the window that creates the
  // thread does not pay for touching a whole frame of fresh memory.
  FPrevious.SetSize(FWidth, FHeight);
  for (const MirrorTarget& target : environment.mirrors) {
    if (target.canvas == nullptr) continue;
    Mirror& mirror = mirrors_.emplace_back();
    mirror.target = target;
    mirror.previous.SetSize(target.canvas->Pixels().Width(), target.canvas->Pixels().Height());
  }
  if (environment.resumeAt != nullptr) {
    FLastPicture = environment.resumeAt->lastPicture;
    FPictureList = environment.resumeAt->picturesLeft;
    FEffectList = environment.resumeAt->effectsLeft;
    resumePending_ = FLastPicture >= 0 && FLastPicture < FImageCount;
  }
}

bool TPreviewScreensaverBasics::TakeResume() {
  const bool pending = resumePending_;
  resumePending_ = false;
  return pending;
}

void TPreviewScreensaverBasics::Terminate() { stop_.Request(); }

void TPreviewScreensaverBasics::IncludeRect(const TRect& r) {
  std::lock_guard<std::mutex> hold(FCanvas ? FCanvas->Lock() : targetLock_);
  FTargetRect.Left = std::min(FTargetRect.Left, r.Left);
  FTargetRect.Top = std::min(FTargetRect.Top, r.Top);
  FTargetRect.Right = std::max(FTargetRect.Right, r.Right);
  FTargetRect.Bottom = std::max(FTargetRect.Bottom, r.Bottom);
}

TRect TPreviewScreensaverBasics::TargetRect() {
  std::lock_guard<std::mutex> hold(FCanvas ? FCanvas->Lock() : targetLock_);
  return FTargetRect;
}

void TPreviewScreensaverBasics::Run() {
  // Nothing may escape a thread body; a failed priority change leaves the normal one.
  try {
    if (environment_.raisePriority) environment_.raisePriority();
  } catch (...) {
  }
  try {
    OpenFrameLog();
    // Black, so that a cross-fade as the very first transition fades in from the
    // black that the first pass paints.
    FPrevious.Fill(Color{});
    for (Mirror& mirror : mirrors_) mirror.previous.Fill(Color{});
    Execute();
  } catch (...) {
  }
  try {
    if (frameLog_) frameLog_->EndShow(passNumber_);
    for (Mirror& mirror : mirrors_) {
      if (mirror.target.frameLog) mirror.target.frameLog->EndShow(passNumber_);
    }
  } catch (...) {
  }
}

void TPreviewScreensaverBasics::OpenFrameLog() {
  frameLog_ = environment_.frameLog;
  if (frameLog_ == nullptr) {
    ownFrameLog_ = FrameLog::FromEnvironment();
    frameLog_ = ownFrameLog_.get();
  }
  if (frameLog_) {
    const int64_t refreshUs = environment_.presenter ? environment_.presenter->RefreshIntervalUs() : 0;
    frameLog_->BeginShow({FWidth, FHeight, refreshUs, environment_.monitor});
  }
  for (Mirror& mirror : mirrors_) {
    if (mirror.target.frameLog == nullptr) continue;
    // A mirror's frames go out right after the thread's own, which its presenter
    // paces: they are judged by its refresh where the mirror's does not pace.
    int64_t refreshUs = mirror.target.presenter ? mirror.target.presenter->RefreshIntervalUs() : 0;
    if (refreshUs == 0 && environment_.presenter) refreshUs = environment_.presenter->RefreshIntervalUs();
    mirror.target.frameLog->BeginShow(
        {mirror.previous.Width(), mirror.previous.Height(), refreshUs, mirror.target.monitor});
  }
}

void TPreviewScreensaverBasics::Execute() {
  if (FCanvas != nullptr) {
    while (!Terminated()) {
      bool failed = false;
      loadingSlide_ = false;
      ++passNumber_;
      passStartMs_ = clock_->NowMs();
      try {
        DrawSlide();
        slideFailuresInRow_ = 0;
      } catch (...) {
        // A slide that cannot be read, a show without slides or effects: the pass is
        // dropped silently and the show goes on with the next one.
        ReleasePassBitmaps();
        failed = true;
        // A slide's decoding gives up when the show is asked to stop: that pass was
        // cut short by the end of the show, which the log's last line says.
        if (!Terminated()) {
          if (frameLog_) frameLog_->PassFailed(passNumber_, FLastPicture);
          for (Mirror& mirror : mirrors_) {
            if (mirror.target.frameLog) mirror.target.frameLog->PassFailed(passNumber_, FLastPicture);
          }
        }
      }
      if (failed && PauseAfterFailure()) PauseAfterPass(true);
    }
  }
  try {
    EndPasses();
  } catch (...) {
  }
  try {
    FinishShow();
  } catch (...) {
  }
  FPrevious.Release();
}

void TPreviewScreensaverBasics::PauseAfterPass(bool failed) {
  const int32_t ms = PauseLengthMs(failed);
  if (ms > 0 && !Terminated()) clock_->Wait(ms, stop_);
}

int32_t TPreviewScreensaverBasics::PauseLengthMs(bool failed) {
  int32_t ms = FInterval * 1000;
  if (!failed && !firstPauseDone_ && environment_.firstPauseMs >= 0) ms = environment_.firstPauseMs;
  if (!failed) firstPauseDone_ = true;
  if (failed) ms = std::max(ms, kMinimumFailurePauseMs);
  return ms;
}

bool TPreviewScreensaverBasics::PauseAfterFailure() {
  if (!loadingSlide_) {
    slideFailuresInRow_ = 0;
    return true;
  }
  if (slideFailuresInRow_++ == 0) failingSinceMs_ = passStartMs_;
  const bool wholeCycle = slideFailuresInRow_ >= std::max(FImageCount, 1);
  // One slide that is slow to fail is still skipped at once; it takes a run of them.
  const bool longRun = slideFailuresInRow_ >= 2 && clock_->NowMs() - failingSinceMs_ >= kLongestFailingRunMs;
  if (!wholeCycle && !longRun) return false;
  slideFailuresInRow_ = 0;
  return true;
}

void TPreviewScreensaverBasics::LoadPicture(int32_t n) {
  loadingSlide_ = true;
  LoadInto(*FPicture, n);
  loadingSlide_ = false;
}

void TPreviewScreensaverBasics::LoadInto(Bitmap& picture, int32_t n) {
  if (!environment_.loadSlide) throw std::runtime_error("No slide loader");
  const JpegCancelScope cancel([this] { return Terminated(); });
  environment_.loadSlide(picture, n);
}

void TPreviewScreensaverBasics::Present(const TRect& changed) {
  if (environment_.presenter) environment_.presenter->Present(changed);
}

void TPreviewScreensaverBasics::SlideShown(int32_t picture) {
  if (environment_.slides) environment_.slides->SlideShown(environment_.monitor, picture);
}

void TPreviewScreensaverBasics::AcquirePassBitmaps() {
  FComposed = &composedStorage_;
  FPicture = &pictureStorage_;
  FPicture->SetSize(0, 0);
}

void TPreviewScreensaverBasics::TakeAheadPictureBitmaps() {
  FComposed = &composedStorage_;
  FPicture = &pictureStorage_;
}

void TPreviewScreensaverBasics::ReleaseLargePicture(Bitmap& picture, const Bitmap& composed) {
  // A photo much larger than the screen gives its memory back now instead of
  // holding it through the transition and the pause; a screen-sized one keeps
  // it, as fresh pages cost more to touch than the next slide takes to decode.
  if (picture.Capacity() > kKeptPictureFrames * composed.ByteSize()) picture.Release();
}

void TPreviewScreensaverBasics::ReleasePassBitmaps() {
  FComposed = nullptr;
  FPicture = nullptr;
}

int32_t TPreviewScreensaverBasics::NextPicture() {
  if (FImageCount <= 0) throw std::runtime_error("The package holds no slides");
  if (environment_.slides) return environment_.slides->NextPicture(environment_.monitor);
  if (FRandomOrder == 0) {
    const int32_t next = FLastPicture + 1;
    return next > FImageCount - 1 ? 0 : next;
  }
  if (FPictureList.empty()) {
    for (int32_t i = 0; i < FImageCount; ++i) FPictureList.push_back(i);
  }
  const auto count = static_cast<int32_t>(FPictureList.size());
  int32_t index = random_->Random(count);
  // A new cycle must not open with the slide that closed the last one.  The list
  // holds distinct slides, so with more than one entry another one is there.
  if (FImageCount != 1 && count > 1) {
    while (FPictureList[static_cast<size_t>(index)] == FLastPicture) index = random_->Random(count);
  }
  const int32_t picture = FPictureList[static_cast<size_t>(index)];
  FPictureList.erase(FPictureList.begin() + index);
  return picture;
}

int32_t TPreviewScreensaverBasics::NextPictureAhead() {
  if (FImageCount > 0 && environment_.slides) return environment_.slides->NextPictureAhead(environment_.monitor);
  return NextPicture();
}

void TPreviewScreensaverBasics::PassBegins() {
  if (environment_.slides) environment_.slides->PassBegins(environment_.monitor);
}

int32_t TPreviewScreensaverBasics::NextEffect() {
  if (FEffectList.empty() && environment_.header) FEffectList = environment_.header->EnabledEffects();
  if (FEffectList.empty()) throw std::runtime_error("No transition effect is enabled");
  if (environment_.slides && environment_.header) {
    const int32_t chosen = environment_.slides->NextEffect(environment_.monitor, environment_.header->EnabledEffects());
    if (chosen > 0) return chosen;
  }
  const int32_t index = random_->Random(static_cast<int32_t>(FEffectList.size()));
  const int32_t effect = FEffectList[static_cast<size_t>(index)];
  FEffectList.erase(FEffectList.begin() + index);
  return effect;
}

// ---------------------------------------------------------------------------------
// TPreviewScreensaverThread

TPreviewScreensaverThread::TPreviewScreensaverThread(const SlideThreadEnvironment& environment)
    : TPreviewScreensaverBasics(environment) {}

void TPreviewScreensaverThread::DrawSlide() {
  if (TakeResume()) {
    RedrawResumedSlide();
    return;
  }
  int32_t picture = -1;
  if (ahead_.step != AheadStep::None) {
    picture = TakeAhead();
  } else {
    AcquirePassBitmaps();
    picture = NextPicture();
    // Chosen even if it cannot be read, so that a broken slide is skipped, not retried.
    FLastPicture = picture;
    LoadPicture(picture);

    if (FFirstPass) {
      TRect painted;
      {
        std::lock_guard<std::mutex> hold(FCanvas->Lock());
        Bitmap& pixels = FCanvas->Pixels();
        pixels.FillRect(FTargetRect, Color{});
        painted = IntersectRect(NormalizeRect(FTargetRect), pixels.Bounds());
      }
      FFirstPass = false;
      Present(painted);
      for (Mirror& mirror : Mirrors()) {
        {
          std::lock_guard<std::mutex> hold(mirror.target.canvas->Lock());
          mirror.target.canvas->Pixels().Fill(Color{});
        }
        if (mirror.target.presenter) mirror.target.presenter->Present(mirror.target.canvas->Pixels().Bounds());
      }
    }

    if (FMotion == MotionMode::Gentle) DrawDirection();
    ComposeSlides(*FComposed, *FPicture, TargetRect(), FitToRect() == 1, false);
    // The picture's work is done.
    ReleaseLargePicture();
  }

  const int32_t effect = NextEffect();
  TransitionPass transition(effect, *FComposed, FPrevious, *random_);
  std::vector<std::unique_ptr<TransitionPass>> mirrorPasses;
  for (Mirror& mirror : Mirrors()) {
    mirrorPasses.push_back(std::make_unique<TransitionPass>(effect, mirror.composed, mirror.previous, *random_));
  }
  FrameLog* const log = Log();
  if (log) log->BeginTransition(PassNumber(), picture, effect, transition.PauseMs());
  for (Mirror& mirror : Mirrors()) {
    if (mirror.target.frameLog) {
      mirror.target.frameLog->BeginTransition(PassNumber(), picture, effect, transition.PauseMs());
    }
  }
  FPercent = 0;
  for (int32_t frame = 0; frame < kFramesPerTransition; ++frame) {
    if (log) log->FrameStarts();
    const TRect changed = transition.DrawFrame(*FCanvas, FPercent);
    if (log) log->FrameDrawn();
    Present(changed);
    if (log) log->FramePresented(frame);
    for (size_t i = 0; i < Mirrors().size(); ++i) {
      Mirror& mirror = Mirrors()[i];
      FrameLog* const mirrorLog = mirror.target.frameLog;
      if (mirrorLog) mirrorLog->FrameStarts();
      const TRect mirrorChanged = mirrorPasses[i]->DrawFrame(*mirror.target.canvas, FPercent);
      if (mirrorLog) mirrorLog->FrameDrawn();
      if (mirror.target.presenter) mirror.target.presenter->Present(mirrorChanged);
      if (mirrorLog) mirrorLog->FramePresented(frame);
    }
    if (transition.PauseMs() > 0) clock_->Sleep(transition.PauseMs());
    FPercent += FStep;
    if (Terminated()) {
      // The half-drawn slide stays on the screen and FPrevious keeps the one before;
      // the frame log writes its lines when the show ends.
      ReleasePassBitmaps();
      return;
    }
  }
  if (log) log->EndTransition();
  for (Mirror& mirror : Mirrors()) {
    if (mirror.target.frameLog) mirror.target.frameLog->EndTransition();
  }

  // The screen ends on the composed slide exactly, whatever the last frame drew.
  // Shown only when something was drawn: an empty present would still wait for
  // the display's next refresh.
  if (const TRect whole = ShowComposedWhole(*FCanvas, *FComposed); !whole.IsEmpty()) Present(whole);
  for (Mirror& mirror : Mirrors()) {
    const TRect whole = ShowComposedWhole(*mirror.target.canvas, mirror.composed);
    if (!whole.IsEmpty() && mirror.target.presenter) mirror.target.presenter->Present(whole);
  }
  SlideShown(picture);

  FPrevious.Assign(*FComposed);
  for (Mirror& mirror : Mirrors()) mirror.previous.Assign(mirror.composed);
  ReleasePassBitmaps();
  if (FMotion == MotionMode::Gentle) {
    MoveInPause(picture);
  } else {
    PauseAfterPass(false);
  }
}

void TPreviewScreensaverThread::DrawDirection() {
  direction_ = NextMotionDirection(direction_, static_cast<uint32_t>(random_->Random(kMotionDirections)));
}

void TPreviewScreensaverThread::ComposeSlides(Bitmap& composed, const Bitmap& picture, const TRect& target, bool fit,
                                              bool ahead) {
  if (FMotion == MotionMode::Gentle) {
    (ahead ? nextMotion_ : motion_).Compose(composed, FWidth, FHeight, target, picture, fit, direction_);
    for (Mirror& mirror : Mirrors()) {
      const Bitmap& size = mirror.previous;
      (ahead ? mirror.nextMotion : mirror.motion)
          .Compose(mirror.composed, size.Width(), size.Height(), size.Bounds(), picture, mirror.target.fitToRect,
                   direction_);
    }
    return;
  }
  const TRect place = PlacePicture(target, picture.Width(), picture.Height(), fit);
  ComposeSlide(composed, FWidth, FHeight, picture, place);
  for (Mirror& mirror : Mirrors()) {
    const Bitmap& size = mirror.previous;
    const TRect mirrorPlace = PlacePicture(size.Bounds(), picture.Width(), picture.Height(), mirror.target.fitToRect);
    ComposeSlide(mirror.composed, size.Width(), size.Height(), picture, mirrorPlace);
  }
}

void TPreviewScreensaverThread::RedrawResumedSlide() {
  AcquirePassBitmaps();
  LoadPicture(FLastPicture);
  const TRect place = PlacePicture(TargetRect(), FPicture->Width(), FPicture->Height(), FitToRect() == 1);
  ComposeSlide(*FComposed, FWidth, FHeight, *FPicture, place);
  ReleaseLargePicture();
  TRect painted;
  {
    std::lock_guard<std::mutex> hold(FCanvas->Lock());
    Bitmap& pixels = FCanvas->Pixels();
    painted = IntersectRect(pixels.Bounds(), FComposed->Bounds());
    for (int32_t y = painted.Top; y < painted.Bottom; ++y) {
      std::copy_n(FComposed->Row(y), 3 * static_cast<size_t>(painted.Width()), pixels.Row(y));
    }
  }
  FFirstPass = false;
  Present(painted);
  FPrevious.Assign(*FComposed);
  ReleasePassBitmaps();
  PauseAfterPass(false);
}

// ---------------------------------------------------------------------------------
// SlideThread

SlideThread::SlideThread(std::unique_ptr<TPreviewScreensaverBasics> show) : show_(std::move(show)) {
  TPreviewScreensaverBasics* body = show_.get();
  thread_ = std::thread([body] {
    body->Run();
    ReleaseThreadScratch();
  });
}

SlideThread::~SlideThread() { Join(); }

void SlideThread::Join() {
  show_->Terminate();
  if (thread_.joinable()) thread_.join();
}

std::unique_ptr<SlideThread> SlideThread::StartShow(const SlideThreadEnvironment& environment) {
  return std::make_unique<SlideThread>(std::make_unique<TPreviewScreensaverThread>(environment));
}

}  // namespace pavonix
