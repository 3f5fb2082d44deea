// Pacing of the frames the slide thread shows.
//
// A frame counts as drawn once it is on the screen.  A modern PC draws a frame of
// most effects in about a millisecond, so without pacing the 21 frames of a
// transition would fall within one display refresh and the user would see a cut
// instead of a dissolve.  Before a frame is shown, the pacer therefore waits until
// the display has refreshed since the previous frame: through the compositor
// where desktop composition is on, otherwise by the clock, one refresh interval
// after the previous frame.  The effects' own pauses between frames count toward
// that wait, so effects that pause long enough are not slowed down.
#pragma once

#include <cstdint>
#include <functional>

namespace pavonix {

class PacingClock {
 public:
  virtual ~PacingClock() = default;
  virtual int64_t NowMicroseconds() = 0;
  virtual void SleepMicroseconds(int64_t us) = 0;
};

class FramePacer {
 public:
  // refreshHz: the display's refresh rate; 0 or 1 (unknown) means 60 Hz.
  // waitForRefresh: blocks until the compositor has shown the next refresh and
  // returns true, or returns false at once where there is no compositor (then
  // the clock paces).
  FramePacer(PacingClock& clock, int32_t refreshHz, std::function<bool()> waitForRefresh = {});

  // Call right before a frame is shown: returns once the previous frame has been
  // on the screen for at least one refresh.
  void BeforeFrame();
  // Call right after the frame has been handed to the display.
  void AfterFrame();

  int64_t IntervalMicroseconds() const { return interval_; }

 private:
  PacingClock& clock_;
  int64_t interval_;
  std::function<bool()> waitForRefresh_;
  int64_t lastFrame_ = 0;
  bool anyFrame_ = false;
};

}  // namespace pavonix
