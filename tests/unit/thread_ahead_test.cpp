// The next slide read and composed ahead while the slide moves in the pause:
// the pass after the pause starts its transition at once, draws what a show
// without the work ahead draws, and a stop in the pause ends the work ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "engine/package/package_options.h"
#include "tests/unit/thread_support.h"

namespace pavonix::test {
namespace {

constexpr TRect kTarget{0, 0, 64, 36};
// The black fill and the first transition's 21 frames come before the motion.
constexpr int32_t kPresentsBeforeMotion = 1 + 21;
// Long enough for any machine to start a thread; only a fault waits for it.
constexpr auto kPatience = std::chrono::seconds(30);

void DetailedSlides(ThreadRig& rig, int32_t w = 64, int32_t h = 36) {
  rig.loadSlide = [w, h](Bitmap& picture, int32_t n) {
    picture.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        picture.SetPixel(x, y, {static_cast<uint8_t>(40 + 3 * x + 20 * n), static_cast<uint8_t>(30 + 6 * y),
                                static_cast<uint8_t>(100 + x + y)});
      }
    }
  };
}

void MovingShow(ThreadRig& rig, int32_t w = 64, int32_t h = 36) {
  DetailedSlides(rig, w, h);
  rig.OnlyEffect(118);
  rig.refreshUs = 16667;
  rig.header.SetInterval(1);
  rig.header.SetRandomOrder(1);
  ASSERT_TRUE(WritePackageOptions(rig.header, {MonitorsMode::Primary, false, MotionMode::Gentle}));
}

// The show with a window onto the helper's work, from the slide thread.
class AheadShow final : public TPreviewScreensaverThread {
 public:
  AheadShow(ThreadRig& rig, const TRect& target) : TPreviewScreensaverThread(rig.Environment(target)) {}
  using TPreviewScreensaverThread::HelperIdle;
  using TPreviewScreensaverThread::NextSlideComposed;
  std::promise<void> ended;
  std::vector<int32_t> picturesAtEnd;
  int32_t lastPictureAtEnd = -2;
  bool bitmapsHeldAtEnd = true;
  std::function<void()> onFinish;

 protected:
  void FinishShow() override {
    if (onFinish) onFinish();
    picturesAtEnd = FPictureList;
    lastPictureAtEnd = FLastPicture;
    bitmapsHeldAtEnd = FComposed != nullptr || FPicture != nullptr;
    ended.set_value();
  }
};

// Presents counted on the slide thread, outside the rig's log lock, so that a
// test can hold the slide thread at a frame while the helper works.
class HeldPresenter final : public Presenter {
 public:
  explicit HeldPresenter(ThreadRig& rig) : rig_(rig) {}
  int64_t RefreshIntervalUs() const override { return rig_.RefreshIntervalUs(); }
  void Present(const TRect& changed) override {
    ++count;
    if (atPresent) atPresent(count);
    rig_.Present(changed);
  }
  int32_t count = 0;
  std::function<void(int32_t)> atPresent;

 private:
  ThreadRig& rig_;
};

struct TwoPasses {
  std::vector<ThreadEvent> log;
  std::vector<Bitmap> shown;
  std::vector<std::thread::id> loaders;
  bool composedAhead = false;
  bool loadedInPause = false;
};

// Waits on the slide thread until cond holds (the helper's work is done).
template <class Cond>
bool HoldUntil(Cond cond) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

// Two passes and the pause between them.  helperSlow: the second slide's
// decode ends only once the pause is over, so that the pass after it composes
// the slide itself; otherwise the slide thread is held at the pause's first
// frames until the helper has read and then composed the next slide.
// widenLate: the slides are photos larger than the screen, and the window's
// area widens in the pause once the next slide has been composed for the old
// one.
TwoPasses RunTwoPasses(bool helperSlow, bool widenLate = false) {
  ThreadRig rig(64, 36);
  MovingShow(rig, widenLate ? 200 : 64, widenLate ? 120 : 36);
  const TRect target = widenLate ? TRect{8, 4, 56, 32} : kTarget;
  HeldPresenter presenter(rig);
  TwoPasses run;
  std::mutex loadersLock;
  std::atomic<int32_t> loads{0};
  std::atomic<bool> pauseOver{false};
  const auto load = rig.loadSlide;
  rig.loadSlide = [&](Bitmap& picture, int32_t n) {
    {
      std::lock_guard<std::mutex> hold(loadersLock);
      run.loaders.push_back(std::this_thread::get_id());
    }
    if (helperSlow && loads.load() == 1) HoldUntil([&] { return pauseOver.load(); });
    load(picture, n);
    ++loads;
  };
  rig.onEvent = [&](const ThreadEvent& e) {
    if (e.kind == ThreadEvent::Wait) pauseOver = true;
  };
  rig.stopWhen = [](const ThreadRig& r) { return r.Count(ThreadEvent::Wait) >= 2; };
  SlideThreadEnvironment env = rig.Environment(target);
  env.presenter = &presenter;
  class Show final : public TPreviewScreensaverThread {
   public:
    explicit Show(const SlideThreadEnvironment& e) : TPreviewScreensaverThread(e) {}
    using TPreviewScreensaverThread::HelperIdle;
    using TPreviewScreensaverThread::NextSlideComposed;
    std::promise<void> ended;

   protected:
    void FinishShow() override { ended.set_value(); }
  };
  auto held = std::make_unique<Show>(env);
  Show* body = held.get();
  presenter.atPresent = [&](int32_t count) {
    if (widenLate && count == kPresentsBeforeMotion + 3) body->IncludeRect(kTarget);
    if (helperSlow) return;
    if (count == kPresentsBeforeMotion + 1) {
      // The pause's first frame: the next slide is being read meanwhile.
      run.loadedInPause = HoldUntil([&] { return loads.load() == 2 && body->HelperIdle(); });
    } else if (count == kPresentsBeforeMotion + 2) {
      // After one more frame the composition ahead has begun; let it end.
      HoldUntil([&] { return body->HelperIdle(); });
      run.composedAhead = body->NextSlideComposed();
    }
  };
  std::future<void> ended = held->ended.get_future();
  rig.thread = body;
  {
    SlideThread running(std::move(held));
    EXPECT_EQ(ended.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  }
  rig.thread = nullptr;
  run.log = rig.log;
  run.shown = rig.shown;
  return run;
}

TEST(SlideAhead, TheNextSlideIsReadAndComposedInThePauseAndDrawsAsWithout) {
  const TwoPasses ahead = RunTwoPasses(false);
  EXPECT_TRUE(ahead.loadedInPause) << "the next slide was not read during the pause";
  EXPECT_TRUE(ahead.composedAhead) << "the next slide was not composed during the pause";
  ASSERT_EQ(ahead.loaders.size(), 3u) << "the first slide, the second ahead, the third ahead";
  EXPECT_NE(ahead.loaders[1], ahead.loaders[0]) << "read on the helper, not on the slide thread";
  // The second slide is read before the pause ends, not after it.
  size_t secondLoad = 0, firstWait = 0, loadsSeen = 0;
  for (size_t i = 0; i < ahead.log.size(); ++i) {
    if (ahead.log[i].kind == ThreadEvent::Load && ++loadsSeen == 2) secondLoad = i;
    if (ahead.log[i].kind == ThreadEvent::Wait && firstWait == 0) firstWait = i;
  }
  EXPECT_LT(secondLoad, firstWait) << "the second slide was read after the pause";

  // The same show whose helper is still reading when the pause ends: the pass
  // then composes the slide itself.  Both draw the same frames of the same
  // slides: the work ahead changes no draw of the show's random source.
  const TwoPasses late = RunTwoPasses(true);
  ASSERT_EQ(late.loaders.size(), 3u);
  ASSERT_EQ(ahead.shown.size(), late.shown.size());
  for (size_t i = 0; i < ahead.shown.size(); ++i) EXPECT_TRUE(ahead.shown[i] == late.shown[i]) << "present " << i;
  // Two transitions, the pause's motion between them.
  EXPECT_EQ(ahead.shown.size(), static_cast<size_t>(kPresentsBeforeMotion + 59 + 21 + 59));
}

// The window's area widens after the next slide was composed ahead for the
// old one: the pass composes it again, reading the photo again since its
// memory went back once it was composed, and draws what a pass that composes
// at its start draws.
TEST(SlideAhead, AnAreaThatWidensInThePauseComposesTheSlideAgain) {
  const TwoPasses ahead = RunTwoPasses(false, true);
  EXPECT_TRUE(ahead.composedAhead);
  EXPECT_EQ(ahead.loaders.size(), 4u) << "the second slide read ahead and again";
  const TwoPasses late = RunTwoPasses(true, true);
  ASSERT_EQ(ahead.shown.size(), late.shown.size());
  for (size_t i = 0; i < ahead.shown.size(); ++i) EXPECT_TRUE(ahead.shown[i] == late.shown[i]) << "present " << i;
}

// A stop in the pause while the helper reads the next slide: the show ends,
// the helper's work is over before the show finishes, the pass bitmaps are
// given back, and the slide taken ahead goes back into the cycle, unshown.
TEST(SlideAhead, AStopInThePauseEndsTheWorkAhead) {
  ThreadRig rig(64, 36);
  MovingShow(rig);
  std::atomic<int32_t> loads{0};
  std::atomic<bool> inside{false};
  bool insideAtFinish = true;
  const auto load = rig.loadSlide;
  rig.loadSlide = [&](Bitmap& picture, int32_t n) {
    if (++loads == 2) {
      // The decode ahead runs until the show is asked to stop, then a little
      // longer, as a decode does before it notices.
      inside = true;
      HoldUntil([&] { return rig.thread->Terminated(); });
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      inside = false;
      throw std::runtime_error("cancelled");
    }
    load(picture, n);
  };
  rig.stopWhen = [](const ThreadRig& r) { return r.Count(ThreadEvent::Present) >= kPresentsBeforeMotion + 5; };
  auto show = std::make_unique<AheadShow>(rig, kTarget);
  AheadShow* body = show.get();
  body->onFinish = [&] { insideAtFinish = inside.load(); };
  std::future<void> ended = show->ended.get_future();
  rig.thread = body;
  {
    SlideThread running(std::move(show));
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(loads.load(), 2) << "the next slide was being read ahead";
    EXPECT_FALSE(insideAtFinish) << "the show finished while its helper still decoded";
    EXPECT_FALSE(body->bitmapsHeldAtEnd);
    // Three slides in random order: the first shown, the other two still in
    // the cycle, the one taken ahead among them.
    EXPECT_EQ(body->picturesAtEnd.size(), 2u);
    EXPECT_EQ(std::count(body->picturesAtEnd.begin(), body->picturesAtEnd.end(), body->lastPictureAtEnd), 0);
  }
  rig.thread = nullptr;
  EXPECT_EQ(rig.Count(ThreadEvent::Present), kPresentsBeforeMotion + 5);
  EXPECT_EQ(rig.Count(ThreadEvent::Wait), 0) << "the pause ended with the stop";
}

// A next slide that cannot be read fails its own pass, as it does when read
// at the pass's start: the show skips it at once and goes on.
TEST(SlideAhead, ANextSlideThatCannotBeReadFailsItsPass) {
  ThreadRig rig(64, 36);
  MovingShow(rig);
  rig.header.SetRandomOrder(0);
  std::atomic<int32_t> loads{0};
  const auto load = rig.loadSlide;
  rig.loadSlide = [&](Bitmap& picture, int32_t n) {
    ++loads;
    if (n == 1) throw std::runtime_error("unreadable slide");
    load(picture, n);
  };
  rig.stopWhen = [](const ThreadRig& r) { return r.Count(ThreadEvent::Wait) >= 2; };
  {
    ObservedThread thread(rig, kTarget);
    ASSERT_TRUE(thread.WaitForEnd());
  }
  // Slide 0, then 1 (read ahead, failed), then 2 at once and its transition.
  EXPECT_EQ(rig.Loads(), (std::vector<int32_t>{0, 1, 2, 0}));
  EXPECT_EQ(rig.Count(ThreadEvent::Present), kPresentsBeforeMotion + 59 + 21 + 59);
}

}  // namespace
}  // namespace pavonix::test
