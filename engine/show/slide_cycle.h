// The slides of a show with several monitors, or of one that continues where the
// last show stopped: one source that every monitor's slide thread draws from.
//
// Sequential order: monitor k's first slide is the start slide + k, so that no two
// monitors show the same slide while there are at least as many slides as
// monitors; after that each pass of any monitor takes the next slide in order.
// Random order: every monitor draws from one no-repeat cycle, which never hands
// out a slide that another monitor shows at the moment (or that the drawing
// monitor showed last) while the cycle holds another; with one monitor this is
// the slide thread's own rule, that a cycle does not open with the slide that
// closed the one before.
//
// When a recorder is given, every slide shown whole is recorded with the state to
// continue from (continue_state.h): in random order the slides not yet shown
// whole in the cycle, counting those that a monitor was bringing in when the show
// stopped.  The recording runs on the slide thread that showed the slide, once
// per slide, outside the cycle's lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/package/package_fingerprint.h"
#include "engine/show/continue_state.h"
#include "engine/show/continue_store.h"
#include "engine/transitions/random.h"
#include "engine/transitions/slide_source.h"

namespace pavonix {

// Keeps the state of one show in its store.  Used by several slide threads: a
// state older than one already saved is dropped.
class ContinueRecorder {
 public:
  ContinueRecorder(ContinueStore& store, const PackageFingerprint& package) : store_(store), package_(package) {}

  // Where the show begins: the saved state when it belongs to this package.
  ContinuePoint Resume(bool random);
  // Saves state as number sequence of this show; an older number than one saved
  // already is dropped.  The fingerprint is filled in here.
  void Record(ContinueState state, uint64_t sequence);
  const PackageFingerprint& Package() const { return package_; }

 private:
  ContinueStore& store_;
  PackageFingerprint package_;
  std::mutex lock_;
  uint64_t saved_ = 0;
};

struct SlideCycleSetup {
  int32_t imageCount = 0;
  bool random = false;
  // How many slide threads draw (monitors 0 .. monitors - 1).
  int32_t monitors = 1;
  // Where to begin (ContinueRecorder::Resume); a fresh start by default.
  ContinuePoint start;
};

class SharedSlideCycle final : public SlideSource {
 public:
  // random: the draws of random order, used under the cycle's lock only.
  // recorder: may be null (a show that does not continue).
  SharedSlideCycle(const SlideCycleSetup& setup, RandomSource& random, ContinueRecorder* recorder = nullptr);

  int32_t NextPicture(int32_t monitor) override;
  // The monitor's slide of the moment stays on display until PassBegins, so
  // that no other monitor is handed it meanwhile.
  int32_t NextPictureAhead(int32_t monitor) override;
  void PassBegins(int32_t monitor) override;
  void SlideShown(int32_t monitor, int32_t slide) override;

  // What would be recorded now (for tests and for the recorder).
  ContinueState Snapshot();

 private:
  ContinueState SnapshotLocked() const;
  int32_t NextLocked(size_t monitor);
  size_t MonitorIndex(int32_t monitor) const;
  int32_t NextInSequence(size_t monitor);
  int32_t NextAtRandom(size_t monitor);
  bool OnDisplay(int32_t slide) const;

  const int32_t imageCount_;
  const bool random_;
  RandomSource& randomSource_;
  ContinueRecorder* recorder_;
  std::mutex lock_;
  int32_t firstSlide_ = 0;
  int32_t cursor_ = 0;
  std::vector<bool> started_;
  // Each monitor's slide of its current or last pass, -1 before the first.
  std::vector<int32_t> current_;
  // Each monitor's slide still on the screen while the slide of its next pass
  // has been taken ahead (NextPictureAhead), -1 otherwise.
  std::vector<int32_t> leaving_;
  std::vector<int32_t> remaining_;  // random: the cycle's slides not handed out
  std::vector<int32_t> inFlight_;   // handed out, not yet shown whole
  int32_t lastShown_ = -1;
  uint64_t sequence_ = 0;
};

// The pause after the first slide of monitor (0 the primary) of a show on
// monitors: monitor k waits (monitors - k) / monitors of the interval, so that
// the monitors change their slides one after another, evenly spread over the
// interval, rather than all at once.  -1 (the interval itself) for the primary.
int32_t StaggeredFirstPauseMs(int32_t intervalSeconds, int32_t monitor, int32_t monitors);

}  // namespace pavonix
