// The slide thread: the slideshow that runs beside a show window.
//
// It picks the slides one after another, composes each on black at the size of its
// target, brings it onto the window's canvas with one numbered transition effect in
// 21 frames, keeps it as the previous slide, pauses for the interval and starts the
// next pass, until the window asks it to stop.  The window draws nothing itself; it
// only shows what the thread has drawn, through the presenter.
//
// Threads: the window's thread constructs the object, calls IncludeRect and
// Terminate and destroys it; everything else runs on the slide thread.  The canvas
// lock guards the canvas pixels and FTargetRect.  The owner keeps the canvas, the
// header, the presenter, the clock and the random source alive until the object is
// destroyed, which waits for the thread to end.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/package/mpf_format.h"
#include "engine/package/package_options.h"
#include "engine/graphics/bitmap.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/geometry.h"
#include "engine/transitions/ahead_worker.h"
#include "engine/transitions/frame_log.h"
#include "engine/transitions/random.h"
#include "engine/transitions/slide_clock.h"
#include "engine/transitions/slide_motion.h"
#include "engine/transitions/slide_source.h"

namespace pavonix {

// A further monitor that shows the thread's slides in step with its own canvas:
// every pass brings the same slide onto it with the same effect, frame by frame.
struct MirrorTarget {
  Canvas* canvas = nullptr;
  // Shows what the thread drew there.  May be absent.
  Presenter* presenter = nullptr;
  // Slides larger than the canvas are shrunk to fit it (as with FitToRect 1).
  bool fitToRect = false;
  // The monitor's frame log; absent: none.
  FrameLog* frameLog = nullptr;
  int32_t monitor = 0;
};

// Where a show stands in its slides: the slide chosen last (on the screen, or on
// its way there), and what is left of the slide and effect cycles.  A show that
// has to start over on a canvas of another size takes it from the one before.
struct SlidePlace {
  int32_t lastPicture = -1;
  std::vector<int32_t> picturesLeft;
  std::vector<int32_t> effectsLeft;
};

// Everything the thread takes from the outside world.
struct SlideThreadEnvironment {
  // The window's canvas.  Without one the thread ends at once.
  Canvas* canvas = nullptr;
  // The part of the canvas the slides are centred in; the windows pass
  // (0, 0, client width, client height).
  TRect targetRect;
  // The process's in-memory package header.  Interval, ImageCount, RandomOrder
  // and the Motion option are copied once, at construction; the effect mask is read again each time the
  // effect cycle starts over.  Without one the show has no slides.
  const PackageHeader* header = nullptr;
  // Replaces the bitmap with the decoded picture of a slide, or throws.
  std::function<void(Bitmap&, int32_t)> loadSlide;
  // The process-wide FitToRect flag, read in every pass; 1 shrinks the slides to
  // fit the target.  Absent means 0.
  std::function<int32_t()> fitToRect;
  // The draws of the slide and effect choices and of the random effects.  Absent:
  // the thread seeds a generator of its own from the clock.
  RandomSource* random = nullptr;
  // Shows what the thread drew: the first black fill, then every frame (with an
  // empty rectangle when the frame drew nothing).  May be absent.
  Presenter* presenter = nullptr;
  // Run on the slide thread before its first pass; the Windows build raises the
  // thread's priority there (RaiseSlideThreadPriority).  May be absent.
  std::function<void()> raisePriority;
  // Run on the helper thread that decodes and composes the next slide during a
  // moving pause, before its first job; the Windows build sets the thread's
  // floating-point control there as on the slide thread.  May be absent.
  std::function<void()> helperStart;
  // The pauses.  Absent: SystemSlideClock.
  SlideClock* clock = nullptr;
  // The frame log to write.  Absent: the file PAVONIX_FRAME_LOG names, if any
  // (FrameLog::FromEnvironment), opened on the slide thread.
  FrameLog* frameLog = nullptr;
  // Where the slides come from when the thread is one of several monitors' or the
  // show continues where the last one stopped.  Absent: the thread chooses its
  // slides itself (NextPicture).
  SlideSource* slides = nullptr;
  // The monitor the thread shows on (0 the primary), for the slide source and
  // the frame log.
  int32_t monitor = 0;
  // When not negative, the pause after the first pass instead of the interval:
  // the monitors of one show pause for different times after their first slide,
  // so that their transitions do not all come at once.
  int32_t firstPauseMs = -1;
  // Further monitors that show the same slides in step (MirrorTarget).
  std::vector<MirrorTarget> mirrors;
  // Where to take the show up (copied at construction).  Its first pass then draws
  // the slide lastPicture at once, whole, without a transition, and pauses; the
  // passes after it choose from the cycles left.  Absent: the show starts afresh.
  const SlidePlace* resumeAt = nullptr;
};

// Windows build only: gives the calling thread time-critical priority on Windows
// 2000 and the XP family (OS class 5 or 6) and leaves it alone elsewhere.
void RaiseSlideThreadPriority();

// The state, the thread body and the choice of the next slide and effect.
//
// A subclass supplies the drawing pass.  The object itself owns no thread: a
// SlideThread runs it, starting only once the object is whole and ending before it
// is destroyed, so no subclass has to start or join anything itself.
class TPreviewScreensaverBasics {
 public:
  virtual ~TPreviewScreensaverBasics() = default;
  TPreviewScreensaverBasics(const TPreviewScreensaverBasics&) = delete;
  TPreviewScreensaverBasics& operator=(const TPreviewScreensaverBasics&) = delete;

  // Widens FTargetRect to hold r (the repaint area of the window).
  void IncludeRect(const TRect& r);
  // Asks the thread to stop and returns at once.  The thread notices before each
  // pass, while a slide decodes, after each frame and during the pause between
  // slides.
  void Terminate();
  bool Terminated() const { return stop_.Requested(); }
  // Where the show stands; read it only once the thread has ended.
  SlidePlace Place() const { return {FLastPicture, FPictureList, FEffectList}; }

  // The whole life of the thread: priority, passes until a stop, FinishShow.
  // SlideThread calls it on the thread it owns; nothing escapes it.
  void Run();

 protected:
  explicit TPreviewScreensaverBasics(const SlideThreadEnvironment& environment);

  // The thread body: passes until a stop, then FinishShow.
  virtual void Execute();
  // One pass: choose, compose, transition, pause.  Errors end the pass.
  virtual void DrawSlide() {}
  // Called once when the passes are over, before FinishShow: work still under
  // way for a pass that will not come ends here.
  virtual void EndPasses() {}
  // Called once when the thread body ends.
  virtual void FinishShow() {}

  int32_t NextPicture();
  // The same, asked in the pause before the pass it is for (SlideSource::
  // NextPictureAhead); PassBegins tells the source when that pass begins.
  int32_t NextPictureAhead();
  void PassBegins();
  int32_t NextEffect();

  // The pass's slide has been shown whole: the slide source hears of it.
  void SlideShown(int32_t picture);

  // Per-pass bitmaps.  FComposed and FPicture point into storage that the thread
  // keeps from pass to pass, because first touching fresh memory costs more than a
  // frame; outside a pass they are null.
  void AcquirePassBitmaps();
  void ReleasePassBitmaps();

  TRect TargetRect();
  int32_t FitToRect() const { return environment_.fitToRect ? environment_.fitToRect() : 0; }
  // True once, for the first pass of a show taken up from a SlidePlace with a slide.
  bool TakeResume();
  // The frame log, or null when none is written (the usual case: every use of it
  // is a test of this pointer).
  FrameLog* Log() const { return frameLog_; }
  // The pass in progress, counting from 1.
  int64_t PassNumber() const { return passNumber_; }
  // The pause after a pass: the interval, and at least a second after failures, so
  // that a show that cannot draw does not keep the processor busy.
  void PauseAfterPass(bool failed);
  // How long that pause is (the first one may differ: firstPauseMs).
  int32_t PauseLengthMs(bool failed);
  // Whether a failed pass is followed by the pause (true) or by the next pass at
  // once.  A slide that cannot be read is skipped at once; only when slides keep
  // failing (a whole cycle of them in a row, or two and more for a second and
  // more) does the show wait.  Any other failure (no slides, no enabled effect) would come again
  // in the next pass, so it always waits.
  bool PauseAfterFailure();
  // Runs the slide loader for slide n, so that a stop asked for meanwhile also
  // ends the decode, and so that its failure counts as the slide's.
  void LoadPicture(int32_t n);
  // The same for the loader's call alone, on any thread: ends when the show is
  // asked to stop, and marks nothing.
  void LoadInto(Bitmap& picture, int32_t n);
  // The pass begins with a slide decoded ahead, or one whose decode ahead failed
  // (failed: it counts as a slide that could not be read).
  void TakeAheadPictureBitmaps();
  void SlideFailedAhead() { loadingSlide_ = true; }
  // A photo much larger than the screen gives its memory back once composed.
  void ReleaseLargePicture() { ReleaseLargePicture(*FPicture, *FComposed); }
  static void ReleaseLargePicture(Bitmap& picture, const Bitmap& composed);
  // Hands a changed part of the canvas to the presenter (without the canvas lock).
  void Present(const TRect& changed);
  // The thread's monitors after its own: their canvases, composed and previous
  // slides, in step with FCanvas, FComposed and FPrevious.
  struct Mirror {
    MirrorTarget target;
    Bitmap composed;
    Bitmap previous;
    SlideMotion motion;
    // The next slide's motion, laid out ahead during the pause.
    SlideMotion nextMotion;
  };
  std::vector<Mirror>& Mirrors() { return mirrors_; }

  TRect FTargetRect;
  Canvas* FCanvas;
  int32_t FWidth;
  int32_t FHeight;
  Bitmap* FComposed = nullptr;
  Bitmap* FPicture = nullptr;
  Bitmap FPrevious;
  int32_t FInterval;
  int32_t FRandomOrder;
  int32_t FImageCount;
  // What the slide does in the pause after its transition: Off holds it still
  // (the pause is one wait); Gentle moves it (slide_motion.h), a frame at every
  // refresh the presenter paces to, on every monitor.
  MotionMode FMotion;
  int32_t FLastPicture = -1;
  int32_t FPercent = 0;
  int32_t FStep = 5;
  bool FFirstPass = true;
  std::vector<int32_t> FPictureList;
  std::vector<int32_t> FEffectList;

  SlideThreadEnvironment environment_;
  RandomSource* random_;
  SlideClock* clock_;
  StopRequest stop_;

 private:
  // Takes the environment's frame log or opens the one PAVONIX_FRAME_LOG names,
  // and starts the show in it.
  void OpenFrameLog();

  std::vector<Mirror> mirrors_;
  bool firstPauseDone_ = false;
  std::unique_ptr<RandomSource> ownRandom_;
  std::unique_ptr<FrameLog> ownFrameLog_;
  FrameLog* frameLog_ = nullptr;
  int64_t passNumber_ = 0;
  std::mutex targetLock_;  // guards FTargetRect when there is no canvas
  // The failures of slides in a row, and the clock when the first of them began.
  bool loadingSlide_ = false;
  int64_t passStartMs_ = 0;
  int32_t slideFailuresInRow_ = 0;
  int64_t failingSinceMs_ = 0;
  bool resumePending_ = false;
  Bitmap composedStorage_;
  Bitmap pictureStorage_;
};

// The slideshow's drawing pass on the portable canvas.
class TPreviewScreensaverThread : public TPreviewScreensaverBasics {
 public:
  explicit TPreviewScreensaverThread(const SlideThreadEnvironment& environment);

 protected:
  void DrawSlide() override;
  void EndPasses() override;
  // For the tests, on the slide thread: the helper has no job under way; the
  // next slide has been composed ahead.
  bool HelperIdle() { return !helper_ || !helper_->Busy(); }
  bool NextSlideComposed() { return ahead_.step == AheadStep::Composing && HelperIdle() && !ahead_.error; }

 private:
  // The first pass of a show taken up again: the slide it had chosen, whole.
  void RedrawResumedSlide();
  // Composes the pass's slide for every monitor: at rest, or laid out for its
  // motion (into the next slide's motions when ahead).
  void ComposeSlides(Bitmap& composed, const Bitmap& picture, const TRect& target, bool fit, bool ahead);
  // The next slide's direction: a draw of the show's random source.
  void DrawDirection();

  // The next slide, taken ahead in a moving pause: chosen at its start (the
  // draws in the order a pass makes them), decoded on the helper thread, then
  // composed there once the slide thread has drawn its direction, so that the
  // pass after the pause begins its transition at once.
  enum class AheadStep : uint8_t { None, Decoding, Composing };
  struct Ahead {
    AheadStep step = AheadStep::None;
    int32_t picture = -1;
    // The decode's failure, if it failed; whether the loader itself failed.
    std::exception_ptr error;
    bool loadFailed = false;
    // What the composition ahead was made for.
    TRect target;
    bool fit = false;
    // The thread's own cycle of slides before the choice, to be put back when
    // the show ends before the slide is shown.
    std::vector<int32_t> picturesBefore;
    Bitmap* composed = nullptr;
    Bitmap* decoded = nullptr;
  };
  // At the start of a moving pause.
  void StartAhead();
  // After each frame of the pause: the decode has ended, the composition can
  // start.  wait: until the decode has ended.
  void AdvanceAhead(bool wait);
  // At the start of the pass after the pause: the slide taken ahead, ready for
  // its transition.  Throws the decode's failure.
  int32_t TakeAhead();
  // The pause after the pass with the slide moving (slide_thread_motion.cpp).
  // Its last frame becomes the previous slide, so that the next transition
  // starts from what is on the screen.
  void MoveInPause(int32_t picture);

  SlideMotion motion_;
  SlideMotion nextMotion_;
  MotionDirection direction_ = MotionDirection::East;
  Ahead ahead_;
  // Last, so that it ends (waiting for its job) before what its jobs touch goes.
  std::unique_ptr<AheadWorker> helper_;
};

// Runs one show object on a thread of its own: the thread starts when the holder
// is made, after the show object is complete, and the holder's destructor asks it
// to stop and waits for it to end before the show object goes.  The owner keeps
// the canvas and everything else the environment names alive until then.
class SlideThread final {
 public:
  explicit SlideThread(std::unique_ptr<TPreviewScreensaverBasics> show);
  ~SlideThread();
  SlideThread(const SlideThread&) = delete;
  SlideThread& operator=(const SlideThread&) = delete;

  // The slideshow of the windows: a TPreviewScreensaverThread over environment.
  static std::unique_ptr<SlideThread> StartShow(const SlideThreadEnvironment& environment);

  void IncludeRect(const TRect& r) { show_->IncludeRect(r); }
  // Asks the thread to stop and returns at once.
  void Terminate() { show_->Terminate(); }
  // Asks the thread to stop and waits for it to end; the show object stays, to be
  // read (its Place).
  void Join();
  TPreviewScreensaverBasics& Show() { return *show_; }

 private:
  std::unique_ptr<TPreviewScreensaverBasics> show_;
  std::thread thread_;
};

}  // namespace pavonix
