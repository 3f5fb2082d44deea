// A test rig for the slide thread: a small canvas, a header, a slide loader, a
// clock and a presenter that log everything the thread does, and a rule that
// decides, after each logged event, whether to ask the thread to stop.
//
// The clock never waits: Sleep and Wait only log and move the rig's own time on
// (as does each slide load, by loadCostMs), so a test runs as fast as the thread
// draws and cannot pass by waiting.  Reading the log is safe once the thread
// object has been destroyed (that joins the thread).  Slides may be loaded on
// the thread's helper while the slide thread draws: the log takes a lock.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <stdexcept>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/package/mpf_format.h"
#include "engine/graphics/bitmap.h"
#include "engine/graphics/canvas.h"
#include "engine/transitions/random.h"
#include "engine/transitions/slide_clock.h"
#include "engine/transitions/slide_thread.h"
#include "tests/unit/test_support.h"

namespace pavonix::test {

struct ThreadEvent {
  enum Kind { Load, Present, Sleep, Wait } kind;
  int32_t value = 0;  // Load: the slide; Sleep, Wait: milliseconds
  TRect rect{};       // Present: the changed rectangle
};

// The colour of slide n in pictures made by SolidSlide.
inline Color SlideColor(int32_t n) {
  return Color{static_cast<uint8_t>(40 + 50 * n), static_cast<uint8_t>(200 - 30 * n), 0x77};
}

class ThreadRig final : public SlideClock, public Presenter {
 public:
  ThreadRig(int32_t width, int32_t height) : canvas(width, height) {
    canvas.Pixels().Fill({0xCC, 0xCC, 0xCC});
    header.SetImageCount(3);
    header.SetInterval(7);
    header.SetEffectMask("0");
  }

  // Every slide a picture of w x h in the slide's own colour.
  void SolidSlides(int32_t w, int32_t h) {
    loadSlide = [w, h](Bitmap& picture, int32_t n) {
      picture.SetSize(w, h);
      picture.Fill(SlideColor(n));
    };
  }
  // Only effect e is enabled.
  void OnlyEffect(int32_t e) { header.SetEffectMask(std::string(static_cast<size_t>(e - 1), '0') + "1"); }

  SlideThreadEnvironment Environment(const TRect& target) {
    SlideThreadEnvironment env;
    env.canvas = withCanvas ? &canvas : nullptr;
    env.targetRect = target;
    env.header = &header;
    env.loadSlide = [this](Bitmap& picture, int32_t n) {
      nowMs += loadCostMs;
      Log({ThreadEvent::Load, n});
      if (!loadSlide) throw std::runtime_error("unreadable slide");
      loadSlide(picture, n);
    };
    env.fitToRect = [this] { return fitToRect; };
    env.random = &random;
    env.presenter = this;
    env.clock = this;
    env.frameLog = frameLog;
    env.resumeAt = resumeAt;
    return env;
  }

  // SlideClock and Presenter, on the slide thread.
  void Sleep(int32_t ms) override {
    nowMs += ms;
    Log({ThreadEvent::Sleep, ms});
  }
  void Wait(int32_t ms, StopRequest& stop) override {
    nowMs += ms;
    Log({ThreadEvent::Wait, ms});
    if (onWait) onWait(ms, stop);
  }
  int64_t NowMs() override { return nowMs; }
  int64_t RefreshIntervalUs() const override { return refreshUs; }
  void Present(const TRect& changed) override {
    {
      std::lock_guard<std::mutex> hold(canvas.Lock());
      shown.push_back(canvas.Pixels());
    }
    Log({ThreadEvent::Present, 0, changed});
  }

  int32_t Count(ThreadEvent::Kind kind) const {
    int32_t n = 0;
    for (const ThreadEvent& e : log) n += e.kind == kind;
    return n;
  }
  std::vector<int32_t> Loads() const {
    std::vector<int32_t> slides;
    for (const ThreadEvent& e : log) {
      if (e.kind == ThreadEvent::Load) slides.push_back(e.value);
    }
    return slides;
  }

  Canvas canvas;
  PackageHeader header;
  Xoshiro256 random{12345};
  std::function<void(Bitmap&, int32_t)> loadSlide;
  int32_t fitToRect = 0;
  bool withCanvas = true;
  // The rig's time: what every slide load costs, and the time now.
  int32_t loadCostMs = 0;
  std::atomic<int64_t> nowMs{0};
  // What the presenter says it paces to, and the frame log to write (none: the
  // thread looks at PAVONIX_FRAME_LOG).
  int64_t refreshUs = 0;
  FrameLog* frameLog = nullptr;
  // Where the show is taken up (none: it starts afresh).
  const SlidePlace* resumeAt = nullptr;
  // Asked after every event; true asks the thread to stop.
  std::function<bool(const ThreadRig&)> stopWhen;
  // Runs inside Wait after logging it (for example a real wait on the stop).
  std::function<void(int32_t, StopRequest&)> onWait;
  // Called with each event (on the thread that caused it, under the log's
  // lock), before stopWhen.
  std::function<void(const ThreadEvent&)> onEvent;
  // Called on the slide thread when the show finishes (ObservedShow).
  std::function<void()> onFinish;

  std::vector<ThreadEvent> log;
  std::vector<Bitmap> shown;  // the canvas at each Present
  TPreviewScreensaverBasics* thread = nullptr;

 private:
  std::mutex logLock_;
  void Log(const ThreadEvent& e) {
    std::lock_guard<std::mutex> hold(logLock_);
    log.push_back(e);
    if (onEvent) onEvent(e);
    if (stopWhen && thread && stopWhen(*this)) thread->Terminate();
  }
};

// The slide show with its state captured when the show ends (FinishShow runs
// just before FPrevious is released).
class ObservedShow final : public TPreviewScreensaverThread {
 public:
  struct Snapshot {
    Bitmap previous;
    int32_t lastPicture = -2;
    std::vector<int32_t> pictureList;
    bool passBitmapsHeld = true;
    bool finished = false;
  };

  ObservedShow(ThreadRig& rig, const TRect& target)
      : TPreviewScreensaverThread(rig.Environment(target)), rig_(rig) {}

  // Read these only after the thread has ended.
  Snapshot atEnd;
  const Bitmap* Composed() const { return FComposed; }
  const Bitmap* Picture() const { return FPicture; }
  std::promise<void> ended;

 protected:
  ThreadRig& rig_;
  void FinishShow() override {
    if (rig_.onFinish) rig_.onFinish();
    atEnd = {FPrevious, FLastPicture, FPictureList, FComposed != nullptr || FPicture != nullptr, true};
    ended.set_value();
  }
};

// An observed show running on its own thread, as the windows run theirs.
class ObservedThread {
 public:
  ObservedThread(ThreadRig& rig, const TRect& target) : rig_(rig) {
    auto show = std::make_unique<ObservedShow>(rig, target);
    show_ = show.get();
    ended_ = show->ended.get_future();
    rig.thread = show_;
    runner_ = std::make_unique<SlideThread>(std::move(show));
  }
  ~ObservedThread() {
    runner_.reset();
    rig_.thread = nullptr;
  }

  void Terminate() { runner_->Terminate(); }
  const ObservedShow::Snapshot& atEnd() const { return show_->atEnd; }

  // Waits until the show has ended by itself (through the rig's stop rule); false
  // when it has not ended within a minute, which only a hang can explain.
  bool WaitForEnd() { return ended_.wait_for(std::chrono::seconds(60)) == std::future_status::ready; }

 private:
  ThreadRig& rig_;
  ObservedShow* show_ = nullptr;
  std::future<void> ended_;
  std::unique_ptr<SlideThread> runner_;
};

}  // namespace pavonix::test
