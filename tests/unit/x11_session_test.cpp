// The X11 module's SIGTERM path: the signal becomes a readable pipe, the main loop
// ends the show, and the stop reaches the slide thread in its pause and the JPEG
// decoder in the middle of a slide.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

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
  std::atomic<int> frames{0};
};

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
