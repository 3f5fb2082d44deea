/*
 * Hands slides to every monitor's slide thread from one cycle guarded by lock_ and keeps the place
 * a later show resumes from. NextPicture and NextPictureAhead pick the next slide by sequence or
 * at random and track it in current_, leaving_ and inFlight_. SlideShown then marks it shown
 * whole, takes a numbered snapshot under the lock and passes it to ContinueRecorder::Record
 * outside the lock, where a snapshot older than one already saved is dropped.
 * StaggeredFirstPauseMs spreads the monitors' first slide changes over the interval.
 */
#include "engine/show/slide_cycle.h"

#include <algorithm>
#include <stdexcept>

namespace pavonix {

ContinuePoint ContinueRecorder::Resume(bool random) {
  std::optional<ContinueState> saved;
  // An empty store leaves saved empty, and ResumeFrom then decides the start for this package and
  // order.
  if (const std::optional<std::string> text = store_.Load()) saved = ParseContinueState(*text);
  return ResumeFrom(saved, package_, random);
}

void ContinueRecorder::Record(ContinueState state, uint64_t sequence) {
  state.package = package_;
  std::lock_guard<std::mutex> hold(lock_);
  // Threads reach this in any order; saved_ starts at 0, and SlideShown's first number is 1.
  if (sequence <= saved_) return;
  saved_ = sequence;
  // A store that cannot be written costs the next show its place, nothing more.
  store_.Save(FormatContinueState(state));
}

SharedSlideCycle::SharedSlideCycle(const SlideCycleSetup& setup, RandomSource& random, ContinueRecorder* recorder)
    : imageCount_(std::max(setup.imageCount, 0)),
      random_(setup.random),
      randomSource_(random),
      recorder_(recorder),
      started_(static_cast<size_t>(std::max(setup.monitors, 1)), false),
      current_(static_cast<size_t>(std::max(setup.monitors, 1)), -1),
      leaving_(current_.size(), -1) {
  // Example, 5 slides, lastShown 3, two monitors: firstSlide_ 4, monitor 0 starts at 4, monitor 1
  // at 0, and cursor_ is 1.
  const ContinuePoint& start = setup.start;
  const bool resumable = start.lastShown >= 0 && start.lastShown < imageCount_;
  lastShown_ = resumable ? start.lastShown : -1;
  if (imageCount_ > 0) {
    firstSlide_ = resumable ? (start.lastShown + 1) % imageCount_ : 0;
    cursor_ = (firstSlide_ + static_cast<int32_t>(current_.size())) % imageCount_;
  }
  if (random_) {
    for (const int32_t s : start.unshown) {
      // Out-of-range and duplicate saved entries are dropped; in random order, current_[0] is then
      // set to lastShown_ so the first draw avoids it.
      if (s >= 0 && s < imageCount_ && std::find(remaining_.begin(), remaining_.end(), s) == remaining_.end()) {
        remaining_.push_back(s);
      }
    }
    // The cycle that follows must not open with the slide the last show ended on.
    current_[0] = lastShown_;
  }
}

size_t SharedSlideCycle::MonitorIndex(int32_t monitor) const {
  // Clamps any monitor number: negative gives 0, and 7 of 3 monitors gives 2.
  return std::min(static_cast<size_t>(std::max(monitor, 0)), current_.size() - 1);
}

int32_t SharedSlideCycle::NextPicture(int32_t monitor) {
  std::lock_guard<std::mutex> hold(lock_);
  const size_t m = MonitorIndex(monitor);
  leaving_[m] = -1;
  return NextLocked(m);
}

int32_t SharedSlideCycle::NextPictureAhead(int32_t monitor) {
  std::lock_guard<std::mutex> hold(lock_);
  const size_t m = MonitorIndex(monitor);
  // Keeping the slide in leaving_ lets OnDisplay still see it until PassBegins clears it.
  leaving_[m] = current_[m];
  return NextLocked(m);
}

void SharedSlideCycle::PassBegins(int32_t monitor) {
  std::lock_guard<std::mutex> hold(lock_);
  leaving_[MonitorIndex(monitor)] = -1;
}

int32_t SharedSlideCycle::NextLocked(size_t m) {
  if (imageCount_ <= 0) throw std::runtime_error("The package holds no slides");
  // The monitor's previous pass is over: shown whole, failed or cut short.  Only
  // one cut short by the end of the show stays in flight, to be shown next time.
  const auto flying = std::find(inFlight_.begin(), inFlight_.end(), current_[m]);
  if (current_[m] >= 0 && flying != inFlight_.end()) inFlight_.erase(flying);
  const int32_t slide = random_ ? NextAtRandom(m) : NextInSequence(m);
  current_[m] = slide;
  // A slide leaves inFlight_ only when SlideShown reports it or the monitor's next draw removes
  // it, so a pass cut short by the show's end is still counted as unshown.
  inFlight_.push_back(slide);
  return slide;
}

int32_t SharedSlideCycle::NextInSequence(size_t monitor) {
  // Each monitor's first call is offset by its index; later calls of all monitors share cursor_.
  if (!started_[monitor]) {
    started_[monitor] = true;
    return (firstSlide_ + static_cast<int32_t>(monitor)) % imageCount_;
  }
  const int32_t slide = cursor_;
  cursor_ = (cursor_ + 1) % imageCount_;
  return slide;
}

bool SharedSlideCycle::OnDisplay(int32_t slide) const {
  return std::find(current_.begin(), current_.end(), slide) != current_.end() ||
         std::find(leaving_.begin(), leaving_.end(), slide) != leaving_.end();
}

int32_t SharedSlideCycle::NextAtRandom(size_t) {
  if (remaining_.empty()) {
    for (int32_t i = 0; i < imageCount_; ++i) remaining_.push_back(i);
  }
  const auto count = static_cast<int32_t>(remaining_.size());
  // When every remaining slide is on display, the first draw is kept: with one slide, slide 0 is
  // returned again.
  const bool another = std::any_of(remaining_.begin(), remaining_.end(), [this](int32_t s) { return !OnDisplay(s); });
  int32_t index = randomSource_.Random(count);
  if (another) {
    while (OnDisplay(remaining_[static_cast<size_t>(index)])) index = randomSource_.Random(count);
  }
  const int32_t slide = remaining_[static_cast<size_t>(index)];
  remaining_.erase(remaining_.begin() + index);
  return slide;
}

void SharedSlideCycle::SlideShown(int32_t, int32_t slide) {
  ContinueState state;
  uint64_t sequence = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    const auto flying = std::find(inFlight_.begin(), inFlight_.end(), slide);
    if (flying != inFlight_.end()) inFlight_.erase(flying);
    lastShown_ = slide;
    // The snapshot and its number are taken under the same lock, so a higher number always holds a
    // later state.
    if (recorder_ == nullptr) return;
    state = SnapshotLocked();
    sequence = ++sequence_;
  }
  recorder_->Record(std::move(state), sequence);
}

ContinueState SharedSlideCycle::Snapshot() {
  std::lock_guard<std::mutex> hold(lock_);
  return SnapshotLocked();
}

ContinueState SharedSlideCycle::SnapshotLocked() const {
  ContinueState state;
  if (recorder_ != nullptr) state.package = recorder_->Package();
  state.random = random_;
  state.lastShown = lastShown_;
  if (random_) {
    state.unshown.assign(static_cast<size_t>(imageCount_), false);
    // unshown holds one flag per slide, set for slides not yet handed out and for those in flight.
    for (const int32_t s : remaining_) state.unshown[static_cast<size_t>(s)] = true;
    for (const int32_t s : inFlight_) state.unshown[static_cast<size_t>(s)] = true;
  }
  return state;
}

int32_t StaggeredFirstPauseMs(int32_t intervalSeconds, int32_t monitor, int32_t monitors) {
  if (monitor <= 0 || monitors <= 1 || monitor >= monitors) return -1;
  // Widened to 64 bits before the product. Example, 10 s, monitor 1 of 3: 10000 * 2 / 3 = 6666 ms;
  // monitor 2 waits 3333 ms.
  const int64_t intervalMs = int64_t{std::max(intervalSeconds, 0)} * 1000;
  return static_cast<int32_t>(intervalMs * (monitors - monitor) / monitors);
}

}  // namespace pavonix
