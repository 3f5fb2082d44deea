// The options this engine adds to a package, kept in the header's reserved bytes.
//
// The header leaves 14 bytes to the writer (0-5, 10-11, 15-18 and 152-153), and
// other writers may have stored anything there.  So the options count only behind
// a mark that no other writer's bytes match by chance:
//
//   bytes 0-3   the magic "Pvnx" (0x50 0x76 0x6E 0x78)
//   byte  4     the version of the layout, 1
//   byte  5     the check: CRC-8 (polynomial 0x07, start 0) over the version byte
//               and the eight option bytes, in this order
//   option bytes (slots 0 to 7), each one byte, 0 meaning what a package without
//   options does:
//     slot 0  byte 10    Monitors: 0 primary, 1 each, 2 same
//     slot 1  byte 11    Continue: 0 off, 1 on
//     slot 2  byte 15    Motion: 0 off, 1 gentle
//     slot 3  byte 16    free
//     slot 4  byte 17    free
//     slot 5  byte 18    free
//     slot 6  byte 152   free
//     slot 7  byte 153   free
//
// A header is marked when its magic matches, its version is one this code knows
// and its check matches the option bytes.  Anything else (no magic, a wrong check,
// a version this code does not know) is a package without options: the primary
// monitor only, and every show from the start, whatever the reserved bytes hold.
//
// Later options take the free slots, still as version 1: a free slot holds 0 in
// every package written before its option existed, and 0 always means the
// behaviour without the option.  A reader that does not know a slot ignores it
// and a writer keeps it as it was, so packages move between versions of the
// engine and the tools without losing anything.  A value this code does not know
// in a known slot reads as 0.  The version changes only if a known slot ever
// changes its meaning; a reader then leaves the options alone altogether.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/package/mpf_format.h"

namespace pavonix {

constexpr std::array<uint8_t, 4> kOptionsMagic{0x50, 0x76, 0x6E, 0x78};  // "Pvnx"
constexpr uint8_t kOptionsVersion = 1;
constexpr size_t kOptionsVersionOffset = 4;
constexpr size_t kOptionsCheckOffset = 5;
constexpr size_t kOptionSlots = 8;
// Where each slot lies in the header.
constexpr std::array<size_t, kOptionSlots> kOptionSlotOffsets{10, 11, 15, 16, 17, 18, 152, 153};

namespace option_slot {
constexpr size_t Monitors = 0;
constexpr size_t Continue = 1;
constexpr size_t Motion = 2;
}  // namespace option_slot

// Which monitors show the slides.
enum class MonitorsMode : uint8_t {
  Primary = 0,  // the primary monitor shows the show; the others are black
  Each = 1,     // every monitor shows slides of its own
  Same = 2,     // every monitor shows the primary's slide, in step
};

std::string_view MonitorsName(MonitorsMode mode);
std::optional<MonitorsMode> MonitorsFromName(std::string_view name);

// What the slide does in the pause between two transitions.
enum class MotionMode : uint8_t {
  Off = 0,     // it stands still
  Gentle = 1,  // it drifts one way with a slow zoom (motion_path.h)
};

std::string_view MotionName(MotionMode mode);
std::optional<MotionMode> MotionFromName(std::string_view name);

// What the marked bytes of a header say.
enum class OptionsMark {
  None,            // no magic: no options
  BadCheck,        // the magic, but the check does not match the bytes
  UnknownVersion,  // the magic and a version this code does not know
  Valid,
};

struct PackageOptions {
  MonitorsMode monitors = MonitorsMode::Primary;
  bool continueShow = false;
  MotionMode motion = MotionMode::Off;

  friend bool operator==(const PackageOptions&, const PackageOptions&) = default;
};

// What a package packed by a script gets: every monitor, continuing where the
// last show stopped, the slide still in the pause as ever.
constexpr PackageOptions kNewPackageOptions{MonitorsMode::Each, true, MotionMode::Off};

// CRC-8, polynomial 0x07, start 0, no reflection, no final xor.
uint8_t Crc8(const uint8_t* data, size_t size);

OptionsMark ReadOptionsMark(const PackageHeader& header);
// The version byte behind the magic (meaningful unless the mark is None).
uint8_t OptionsVersionOf(const PackageHeader& header);

// The options the engine acts on: those of a valid mark, else the behaviour of a
// package without options (primary, no continue).
PackageOptions ReadPackageOptions(const PackageHeader& header);

// The option byte of a slot as stored (whatever the mark says).
uint8_t OptionSlotByte(const PackageHeader& header, size_t slot);

// Writes the options, marks the header and computes its check.  A header that was
// already validly marked keeps its other slots as they were (a newer writer's
// options); any other header first has all 14 reserved bytes cleared, so that
// another writer's bytes never turn into options.  Returns false and changes
// nothing when the header carries the magic with a version this code does not
// know: its options are not ours to rewrite.
bool WritePackageOptions(PackageHeader& header, const PackageOptions& options);

// Problems of the marked bytes for a checker, one sentence each: an unknown
// version, a wrong check, a value a known slot does not know.  Empty when the
// header has no magic or a valid mark with known values.
std::vector<std::string> PackageOptionProblems(const PackageHeader& header);

}  // namespace pavonix
