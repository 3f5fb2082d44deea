// The next slide taken ahead during a moving pause: chosen on the slide thread,
// decoded and composed on the helper thread while the motion goes on, and taken
// over by the pass after the pause.
//
// The random draws stay on the slide thread and in the order a pass makes them
// (the slide, then its direction once it has been read), so a show draws the
// same slides, directions and effects whether its slides are taken ahead or
// not.  During the pause the pass's own bitmaps are free: the motion draws from
// the previous slide, so the next slide is decoded into the pass's picture and
// composed into its composed slide, and only its motion layout is kept apart.
#include <utility>

#include "engine/transitions/slide_thread.h"

namespace pavonix {

void TPreviewScreensaverThread::StartAhead() {
  if (Terminated()) return;
  std::vector<int32_t> picturesBefore = environment_.slides ? std::vector<int32_t>{} : FPictureList;
  int32_t picture = -1;
  try {
    picture = NextPictureAhead();
  } catch (...) {
    // Asked again when the pass begins, where its failure counts as today.
    return;
  }
  AcquirePassBitmaps();
  ahead_ = Ahead{};
  ahead_.step = AheadStep::Decoding;
  ahead_.picture = picture;
  ahead_.picturesBefore = std::move(picturesBefore);
  ahead_.composed = FComposed;
  ahead_.decoded = FPicture;
  if (!helper_) helper_ = std::make_unique<AheadWorker>(environment_.helperStart);
  Bitmap* const decoded = ahead_.decoded;
  helper_->Start([this, decoded, picture] {
    try {
      LoadInto(*decoded, picture);
    } catch (...) {
      ahead_.error = std::current_exception();
      ahead_.loadFailed = true;
    }
  });
}

void TPreviewScreensaverThread::AdvanceAhead(bool wait) {
  if (ahead_.step != AheadStep::Decoding) return;
  if (wait) {
    helper_->Finish();
  } else if (helper_->Busy()) {
    return;
  }
  if (ahead_.error || Terminated()) return;
  DrawDirection();
  ahead_.target = TargetRect();
  ahead_.fit = FitToRect() == 1;
  ahead_.step = AheadStep::Composing;
  helper_->Start([this] {
    try {
      ComposeSlides(*ahead_.composed, *ahead_.decoded, ahead_.target, ahead_.fit, true);
      ReleaseLargePicture(*ahead_.decoded, *ahead_.composed);
    } catch (...) {
      ahead_.error = std::current_exception();
    }
  });
}

int32_t TPreviewScreensaverThread::TakeAhead() {
  helper_->Finish();
  Ahead ahead = std::move(ahead_);
  ahead_ = Ahead{};
  TakeAheadPictureBitmaps();
  PassBegins();
  FLastPicture = ahead.picture;
  if (ahead.error) {
    if (ahead.loadFailed) SlideFailedAhead();
    std::rethrow_exception(ahead.error);
  }
  const TRect target = TargetRect();
  const bool fit = FitToRect() == 1;
  if (ahead.step == AheadStep::Decoding) {
    // The pause ended before the decode did: the rest is done now, as a pass
    // without the pause ahead does it.
    DrawDirection();
    ComposeSlides(*FComposed, *FPicture, target, fit, false);
  } else if (!(ahead.target == target) || ahead.fit != fit) {
    // The window's area or the fit changed during the pause (a large picture
    // has been given back since its composition).
    if (FPicture->Width() == 0) LoadPicture(ahead.picture);
    ComposeSlides(*FComposed, *FPicture, target, fit, false);
  } else {
    std::swap(motion_, nextMotion_);
    for (Mirror& mirror : Mirrors()) std::swap(mirror.motion, mirror.nextMotion);
  }
  ReleaseLargePicture();
  return ahead.picture;
}

void TPreviewScreensaverThread::EndPasses() {
  if (helper_) helper_->Finish();
  if (ahead_.step != AheadStep::None) {
    // Chosen but never shown: the thread's own cycle still holds it (a shared
    // source keeps it as not shown, since it never heard it was).
    if (!environment_.slides) FPictureList = std::move(ahead_.picturesBefore);
    ahead_ = Ahead{};
    ReleasePassBitmaps();
  }
  nextMotion_.Release();
  for (Mirror& mirror : Mirrors()) mirror.nextMotion.Release();
  helper_.reset();
}

}  // namespace pavonix
