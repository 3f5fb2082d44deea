// The X11 module's show session: a new window size moves the show to a new canvas
// in its place, with the same presenter; and the SIGTERM path: the signal becomes
// a readable pipe, the main loop ends the show, and the stop reaches the slide
// thread in its pause and the JPEG decoder in the middle of a slide.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/package/errors.h"
#include "engine/package/jpeg_decoder.h"
#include "engine/x11/main_loop.h"
#include "engine/x11/show_session.h"
#include "engine/x11/signal_pipe.h"
#include "tests/unit/package_support.h"

namespace pavonix::x11 {
namespace {

using Clock = std::chrono::steady_clock;

class CountingPresenter final : public SurfacePresenter {
 public:
  void Present(const TRect&) override { ++frames; }
  void Repaint(const TRect&) override {}
  void Retarget(Canvas&) override {
    if (windowGone) throw WindowGone();
    ++retargets;
  }
  std::atomic<int> frames{0};
  int retargets = 0;
  bool windowGone = false;
};

// Pauses between slides that last until the test lets one go (or the show stops),
// and the slides the thread loads.
class GatedShow final : public SlideClock {
 public:
  void Sleep(int32_t) override {}
  void Wait(int32_t, StopRequest& stop) override {
    std::unique_lock<std::mutex> hold(lock_);
    ++waits_;
    changed_.notify_all();
    while (released_ == 0 && !stop.Requested()) changed_.wait_for(hold, std::chrono::milliseconds(5));
    if (released_ > 0) --released_;
  }
  void Loaded(int32_t slide) {
    std::lock_guard<std::mutex> hold(lock_);
    loads_.push_back(slide);
  }
  void Release() {
    std::lock_guard<std::mutex> hold(lock_);
    ++released_;
    changed_.notify_all();
  }
  // Waits until the thread has begun its n-th pause in all (a minute: a hang).
  bool WaitForPause(int n) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::minutes(1), [&] { return waits_ >= n; });
  }
  std::vector<int32_t> Loads() {
    std::lock_guard<std::mutex> hold(lock_);
    return loads_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  int waits_ = 0;
  int released_ = 0;
  std::vector<int32_t> loads_;
};

Color SlideColour(int32_t n) { return Color{static_cast<uint8_t>(50 * n), 0x80, 0xF0}; }

TEST(ShowSession, ANewSizeKeepsTheShowsPlaceAndItsPresenter) {
  for (const bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "the window has gone" : "the window is there");
    PackageHeader header;
    header.SetInterval(60);
    header.SetImageCount(4);
    header.SetEffectMask(std::string(126, '1'));
    GatedShow show;
    int made = 0;
    CountingPresenter* presenter = nullptr;
    SessionSetup setup;
    setup.header = &header;
    setup.clock = &show;
    setup.loadSlide = [&show](Bitmap& b, int32_t n) {
      show.Loaded(n);
      b.SetSize(8, 8);
      b.Fill(SlideColour(n));
    };
    setup.makePresenter = [&](Canvas&) {
      ++made;
      auto p = std::make_unique<CountingPresenter>();
      presenter = p.get();
      return p;
    };
    ShowSession session(std::move(setup));
    ASSERT_TRUE(session.Start(64, 48, false));
    ASSERT_TRUE(show.WaitForPause(1));
    show.Release();
    ASSERT_TRUE(show.WaitForPause(2));
    ASSERT_EQ(show.Loads(), (std::vector<int32_t>{0, 1}));

    presenter->windowGone = gone;
    EXPECT_EQ(session.Resize(80, 60, false), !gone);
    if (gone) {
      EXPECT_TRUE(session.Stopping());
      EXPECT_EQ(show.Loads(), (std::vector<int32_t>{0, 1})) << "no show after the window has gone";
      continue;
    }
    // The slide on the screen again, at once and whole, on the new canvas; then on.
    ASSERT_TRUE(show.WaitForPause(3));
    EXPECT_EQ(show.Loads(), (std::vector<int32_t>{0, 1, 1}));
    {
      Canvas& canvas = *session.CurrentCanvas();
      std::lock_guard<std::mutex> hold(canvas.Lock());
      ASSERT_EQ(canvas.Pixels().Width(), 80);
      EXPECT_EQ(canvas.Pixels().Pixel(40, 30), SlideColour(1));
      EXPECT_EQ(canvas.Pixels().Pixel(0, 0), Color{});
    }
    EXPECT_EQ(session.Width(), 80);
    EXPECT_TRUE(session.Resize(80, 60, false)) << "the same size";
    show.Release();
    ASSERT_TRUE(show.WaitForPause(4));
    EXPECT_EQ(show.Loads(), (std::vector<int32_t>{0, 1, 1, 2}));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(presenter->retargets, 1);
    session.Stop();
  }
}

int64_t MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Runs the loop as the module does: SIGTERM through the pipe terminates the
// session and ends the loop.  Returns the milliseconds from the signal to the
// slide thread's end.
int64_t TerminateBySignal(ShowSession& session, const std::function<bool()>& ready) {
  SignalPipe signals({SIGTERM});
  MainLoop loop;
  loop.WatchFd(signals.Fd(), [&] {
    if (signals.Take() == SIGTERM) {
      session.Terminate();
      loop.Quit(0);
    }
  });
  const Clock::time_point waitStart = Clock::now();
  while (!ready() && MsSince(waitStart) < 10000) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(ready());
  const Clock::time_point signalled = Clock::now();
  std::raise(SIGTERM);
  // The loop would wait for ever without the signal: a timer bounds the test.
  loop.AddTimer(5000, [&] { loop.Quit(1); }, false);
  EXPECT_EQ(loop.Run(), 0);
  session.Stop();
  return MsSince(signalled);
}

TEST(SignalPath, SigtermEndsTheLongPauseAtOnce) {
  PackageHeader header;
  header.SetInterval(60);
  header.SetImageCount(1);
  header.SetEffectMask(std::string(126, '1'));
  const test::Bytes jpeg = test::MakeJpeg({.width = 8, .height = 8});
  CountingPresenter* presenter = nullptr;
  SessionSetup setup;
  setup.header = &header;
  setup.loadSlide = [&jpeg](Bitmap& b, int32_t) { DecodeJpeg(jpeg.data(), jpeg.size(), b); };
  setup.makePresenter = [&presenter](Canvas&) {
    auto p = std::make_unique<CountingPresenter>();
    presenter = p.get();
    return p;
  };
  ShowSession session(std::move(setup));
  session.Start(64, 48, false);
  // The first slide's transition is 21 frames and the black fill one more; then
  // the thread pauses for a minute.
  const int64_t ms = TerminateBySignal(session, [&] { return presenter != nullptr && presenter->frames >= 22; });
  EXPECT_LT(ms, 100);
}

TEST(SignalPath, SigtermReachesTheDecoder) {
  // A large progressive picture: its decode takes far longer than the bound.
  const test::Bytes jpeg = test::MakeJpeg({.width = 4000, .height = 3000, .progressive = true, .quality = 50});
  PackageHeader header;
  header.SetInterval(60);
  header.SetImageCount(1);
  header.SetEffectMask(std::string(126, '1'));
  std::atomic<bool> decoding{false};
  std::atomic<bool> aborted{false};
  SessionSetup setup;
  setup.header = &header;
  setup.loadSlide = [&](Bitmap& b, int32_t) {
    decoding = true;
    try {
      DecodeJpeg(jpeg.data(), jpeg.size(), b);
    } catch (const EAbort&) {
      aborted = true;
      throw;
    }
  };
  setup.makePresenter = [](Canvas&) { return std::make_unique<CountingPresenter>(); };
  ShowSession session(std::move(setup));

  const Clock::time_point full = Clock::now();
  {
    Bitmap whole;
    DecodeJpeg(jpeg.data(), jpeg.size(), whole);
  }
  const int64_t decodeMs = MsSince(full);

  session.Start(64, 48, false);
  const int64_t ms = TerminateBySignal(session, [&] { return decoding.load(); });
  EXPECT_TRUE(aborted) << "the decode ran to its end";
  EXPECT_LT(ms, 100) << "a whole decode takes " << decodeMs << " ms";
}

}  // namespace
}  // namespace pavonix::x11
