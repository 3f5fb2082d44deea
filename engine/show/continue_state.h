// Where a show stopped, so that the next one goes on from there.
//
// In sequential order that is the last slide shown whole (its transition ended):
// the next show begins with the slide after it.  In random order it is the
// no-repeat cycle in progress: the slides not yet shown whole in it, so that
// every slide is seen once before any repeats, even when every show lasts one
// slide.  The package's fingerprint goes with it: a package that has changed
// since (another slide count, size or directory) starts afresh.
//
// The state is kept outside the package (which may lie in the system folder and
// be shared by every user), per user and per screensaver, as one line of text:
//
//   pavonix-continue 1 slides=40 size=1234567 directory=0123456789abcdef order=random last=17 unshown=0f00...
//
// - slides, size, directory: the package's fingerprint (directory in 16 hex digits);
// - order: sequential or random, as the show that saved it ran;
// - last: the slide shown whole last, -1 for none;
// - unshown (random order only): a set of slides as hex digits, two per byte,
//   byte i/8 holding slide i in bit i%8; exactly ceil(slides/8) bytes, no bit at
//   or above slides set.
//
// A state that does not read exactly so is no state: the show starts afresh, and
// nothing is reported.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/package/package_fingerprint.h"

namespace pavonix {

constexpr int32_t kContinueStateVersion = 1;

struct ContinueState {
  PackageFingerprint package;
  bool random = false;
  int32_t lastShown = -1;
  // Random order: slide i is not yet shown in the cycle in progress.  Empty in
  // sequential order.
  std::vector<bool> unshown;

  friend bool operator==(const ContinueState&, const ContinueState&) = default;
};

std::string FormatContinueState(const ContinueState& state);
std::optional<ContinueState> ParseContinueState(std::string_view text);

// Where a show of this package begins, from a saved state that may be absent,
// unreadable or of another package.
struct ContinuePoint {
  // The slide shown whole last, -1 when there is none to go on from.
  int32_t lastShown = -1;
  // Random order: the slides left in the cycle in progress; empty means a new
  // cycle.  Always empty in sequential order.
  std::vector<int32_t> unshown;
};

// The point to go on from: the saved one when it belongs to this package (same
// fingerprint), else a fresh start.  A state saved in the other order keeps only
// its last slide: the next show begins after it, or draws a new cycle that does
// not open with it.
ContinuePoint ResumeFrom(const std::optional<ContinueState>& saved, const PackageFingerprint& package,
                         bool random);

}  // namespace pavonix
