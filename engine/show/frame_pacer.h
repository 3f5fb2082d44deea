// Pacing of the frames the slide thread shows.
//
// A frame counts as drawn once it is on the screen.  A modern PC draws a frame of
// most effects in about a millisecond, so without pacing the 21 frames of a
// transition would fall within one display refresh and the user would see a cut
// instead of a dissolve.  Before a frame is shown, the pacer therefore waits until
// one refresh interval has passed since the previous frame.  The effects' own
// pauses between frames count toward that wait, so effects that pause long
// enough are not slowed down.
//
// Where the desktop is composed, the pacer first waits for the compositor's next
// refresh (DwmFlush), which lines the frame up with the display.  That wait may
// end early (the compositor bypassed for a full-screen window, a remote session,
// a system without a real display), so the clock still waits out whatever remains
// of the interval after it.  Each frame's time is the refresh it was lined up
// with, where the flush did wait for one (it took an eighth of an interval or
// more), and otherwise the moment it was released.  Counting from the refresh
// keeps the frames on successive refreshes even where the display runs a little
// faster than its reported rate (59.94 Hz is reported as 59): counted from the
// release, the few hundred microseconds of each wait would add up, push every
// later frame further past its refresh, and skip a refresh every 16 frames or so.
//
// Composition can be switched on and off while the show runs (a theme change, a
// full-screen program, a remote session), so the pacer asks again at each
// transition.
#pragma once

#include <cstdint>

namespace pavonix {

class PacingClock {
 public:
  virtual ~PacingClock() = default;
  virtual int64_t NowMicroseconds() = 0;
  virtual void SleepMicroseconds(int64_t us) = 0;
};

// The desktop compositor, as far as pacing needs it.
class Compositor {
 public:
  virtual ~Compositor() = default;
  // Whether the desktop is composed now.
  virtual bool Enabled() = 0;
  // Returns once the compositor has shown its next refresh, or earlier.
  virtual void WaitForRefresh() = 0;
};

class FramePacer {
 public:
  // Frames of one transition follow each other within the effects' pauses (at
  // most 60 ms) and the drawing; a longer gap before a frame means that a new
  // slide follows its pause.
  static constexpr int64_t kNewTransitionGapUs = 200000;
  // Transitions that follow each other without a pause (an interval of 0) are
  // told apart by their 21 frames.
  static constexpr int kFramesPerTransition = 21;

  // refreshHz: the display's refresh rate; 0 or 1 (unknown) means 60 Hz.
  // compositor: null where there is none (then the clock alone paces).
  FramePacer(PacingClock& clock, int32_t refreshHz, Compositor* compositor = nullptr);

  // Call right before a frame is shown: returns once the previous frame has been
  // on the screen for at least one refresh.  The frame counts as shown from then.
  void BeforeFrame();

  int64_t IntervalMicroseconds() const { return interval_; }

 private:
  PacingClock& clock_;
  int64_t interval_;
  Compositor* compositor_;
  bool composed_ = false;
  int framesSinceAsked_ = 0;
  // The previous frame's time; anyFrame_ is false before the first frame.
  int64_t lastFrame_ = 0;
  bool anyFrame_ = false;
};

}  // namespace pavonix
