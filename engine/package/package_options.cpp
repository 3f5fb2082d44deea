/*
 * Reads, writes and checks the engine's options in a package header's reserved bytes.
 * ReadOptionsMark sorts a header by its magic, version and check byte, and ReadPackageOptions,
 * WritePackageOptions and PackageOptionProblems each act on its answer. CheckOf gathers the
 * version and all eight slot bytes, so any slot change, known or free, needs a new check, which
 * WritePackageOptions computes after its last write. The name functions map both enums to text and
 * back, each reverse lookup going through the forward names.
 */
#include "engine/package/package_options.h"

#include <algorithm>

namespace pavonix {
namespace {

// The six mark bytes (magic 0-3, version, check); with the eight slots they make up all 14
// reserved bytes.
constexpr std::array<size_t, 6> kMarkOffsets{0, 1, 2, 3, kOptionsVersionOffset, kOptionsCheckOffset};

bool HasMagic(const PackageHeader& header) {
  // Compares only the first four header bytes.
  return std::equal(kOptionsMagic.begin(), kOptionsMagic.end(), header.bytes.begin());
}

// The bytes the check covers: the version, then the slots in order.
uint8_t CheckOf(const PackageHeader& header) {
  // Index 0 holds the version and indexes 1 to 8 slots 0 to 7, so the order of kOptionSlotOffsets
  // fixes the check.
  std::array<uint8_t, 1 + kOptionSlots> covered{};
  covered[0] = header.bytes[kOptionsVersionOffset];
  for (size_t i = 0; i < kOptionSlots; ++i) covered[i + 1] = header.bytes[kOptionSlotOffsets[i]];
  return Crc8(covered.data(), covered.size());
}

}  // namespace

std::string_view MonitorsName(MonitorsMode mode) {
  switch (mode) {
    case MonitorsMode::Each: return "each";
    case MonitorsMode::Same: return "same";
    // Primary falls through to the shared return, so a value outside the enum also names
    // "primary".
    case MonitorsMode::Primary: break;
  }
  return "primary";
}

std::optional<MonitorsMode> MonitorsFromName(std::string_view name) {
  // Exact, case-sensitive match against the forward names; any other text, an empty one included,
  // gives nothing.
  for (const MonitorsMode m : {MonitorsMode::Primary, MonitorsMode::Each, MonitorsMode::Same}) {
    if (MonitorsName(m) == name) return m;
  }
  return std::nullopt;
}

// Every value but Gentle names "off".
std::string_view MotionName(MotionMode mode) { return mode == MotionMode::Gentle ? "gentle" : "off"; }

std::optional<MotionMode> MotionFromName(std::string_view name) {
  for (const MotionMode m : {MotionMode::Off, MotionMode::Gentle}) {
    if (MotionName(m) == name) return m;
  }
  return std::nullopt;
}

uint8_t Crc8(const uint8_t* data, size_t size) {
  uint8_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // MSB first: a set top bit is shifted out and 0x07 xored in. The single byte 0x01 shifts to
    // 0x80 after seven rounds, then to 0x07 on the eighth; empty input gives 0.
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
  }
  return crc;
}

OptionsMark ReadOptionsMark(const PackageHeader& header) {
  if (!HasMagic(header)) return OptionsMark::None;
  // The version is tested before the check, so an unknown version is reported as such even when
  // its check does not match.
  if (header.bytes[kOptionsVersionOffset] != kOptionsVersion) return OptionsMark::UnknownVersion;
  if (header.bytes[kOptionsCheckOffset] != CheckOf(header)) return OptionsMark::BadCheck;
  return OptionsMark::Valid;
}

uint8_t OptionsVersionOf(const PackageHeader& header) { return header.bytes[kOptionsVersionOffset]; }

uint8_t OptionSlotByte(const PackageHeader& header, size_t slot) {
  // at() throws std::out_of_range for slot 8 or above.
  return header.bytes[kOptionSlotOffsets.at(slot)];
}

PackageOptions ReadPackageOptions(const PackageHeader& header) {
  PackageOptions options;
  if (ReadOptionsMark(header) != OptionsMark::Valid) return options;
  const uint8_t monitors = OptionSlotByte(header, option_slot::Monitors);
  // Values above Same leave the Primary default, as PackageOptionProblems reports.
  if (monitors <= static_cast<uint8_t>(MonitorsMode::Same)) options.monitors = static_cast<MonitorsMode>(monitors);
  options.continueShow = OptionSlotByte(header, option_slot::Continue) == 1;
  if (OptionSlotByte(header, option_slot::Motion) == static_cast<uint8_t>(MotionMode::Gentle)) {
    options.motion = MotionMode::Gentle;
  }
  return options;
}

bool WritePackageOptions(PackageHeader& header, const PackageOptions& options) {
  const OptionsMark mark = ReadOptionsMark(header);
  // Returns before any byte changes.
  if (mark == OptionsMark::UnknownVersion) return false;
  if (mark != OptionsMark::Valid) {
    // A header without magic or with a bad check: clearing all 14 bytes makes every free slot
    // start at 0.
    for (const size_t offset : kMarkOffsets) header.bytes[offset] = 0;
    for (const size_t offset : kOptionSlotOffsets) header.bytes[offset] = 0;
    std::copy(kOptionsMagic.begin(), kOptionsMagic.end(), header.bytes.begin());
    header.bytes[kOptionsVersionOffset] = kOptionsVersion;
  }
  // Only the three known slots are written; in a valid header the free slots keep their bytes and
  // enter the new check.
  header.bytes[kOptionSlotOffsets[option_slot::Monitors]] = static_cast<uint8_t>(options.monitors);
  header.bytes[kOptionSlotOffsets[option_slot::Continue]] = options.continueShow ? 1 : 0;
  header.bytes[kOptionSlotOffsets[option_slot::Motion]] = static_cast<uint8_t>(options.motion);
  header.bytes[kOptionsCheckOffset] = CheckOf(header);
  return true;
}

std::vector<std::string> PackageOptionProblems(const PackageHeader& header) {
  std::vector<std::string> problems;
  switch (ReadOptionsMark(header)) {
    case OptionsMark::None:
      return problems;
    case OptionsMark::UnknownVersion:
      problems.push_back("options of version " + std::to_string(OptionsVersionOf(header)) +
                         ", which this version does not know (version " + std::to_string(kOptionsVersion) +
                         "): the engine ignores them");
      return problems;
    case OptionsMark::BadCheck:
      problems.push_back("the options' check byte does not match them: the engine ignores them");
      return problems;
    case OptionsMark::Valid:
      break;
  }
  // Only a valid mark gets here; these bounds match those ReadPackageOptions applies.
  const uint8_t monitors = OptionSlotByte(header, option_slot::Monitors);
  if (monitors > static_cast<uint8_t>(MonitorsMode::Same)) {
    problems.push_back("option Monitors has the unknown value " + std::to_string(monitors) + ": read as primary");
  }
  const uint8_t continueByte = OptionSlotByte(header, option_slot::Continue);
  if (continueByte > 1) {
    problems.push_back("option Continue has the unknown value " + std::to_string(continueByte) + ": read as off");
  }
  const uint8_t motionByte = OptionSlotByte(header, option_slot::Motion);
  if (motionByte > static_cast<uint8_t>(MotionMode::Gentle)) {
    problems.push_back("option Motion has the unknown value " + std::to_string(motionByte) + ": read as off");
  }
  return problems;
}

}  // namespace pavonix
