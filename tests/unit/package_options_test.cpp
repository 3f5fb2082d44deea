/*
 * WritePackageOptions, ReadOptionsMark, ReadPackageOptions and PackageOptionProblems are checked
 * byte by byte on a PackageHeader. A mark is the magic in bytes 0 to 3, a version in byte 4, and a
 * CRC-8 in byte 5 over the version and the option and free-slot bytes. Only a header whose mark
 * reads Valid yields its stored options; every other header reads as Primary without continue.
 * Writing clears another writer's bytes, keeps a newer writer's free slots under a valid mark, and
 * refuses a version it does not know.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/package/package_options.h"

namespace pavonix {
namespace {

// The bytes the mark owns: magic 0 to 3, version 4, check 5, option bytes 10, 11 and 15, and free
// slots 16, 17, 18, 152 and 153.
constexpr size_t kReserved[] = {0, 1, 2, 3, 4, 5, 10, 11, 15, 16, 17, 18, 152, 153};

// EXPECT_TRUE rather than ASSERT, since an ASSERT cannot be used in a function that returns a
// value; a refused write is recorded and the header is still returned.
PackageHeader Marked(const PackageOptions& options) {
  PackageHeader h;
  EXPECT_TRUE(WritePackageOptions(h, options));
  return h;
}

TEST(PackageOptions, LayoutOfAMarkedHeader) {
  PackageHeader h;
  h.SetImageCount(3);
  h.SetInterval(300);
  ASSERT_TRUE(WritePackageOptions(h, {MonitorsMode::Same, true, MotionMode::Gentle}));
  const uint8_t expected[] = {'P', 'v', 'n', 'x', 1};
  EXPECT_EQ(std::memcmp(h.bytes.data(), expected, sizeof expected), 0);
  EXPECT_EQ(h.bytes[10], 2) << "Monitors";
  EXPECT_EQ(h.bytes[11], 1) << "Continue";
  EXPECT_EQ(h.bytes[15], 1) << "Motion";
  for (size_t i : {16, 17, 18, 152, 153}) EXPECT_EQ(h.bytes[i], 0) << "free slot at " << i;
  // The check covers the version and then bytes 10, 11, 15, 16, 17, 18, 152 and 153 in that order,
  // but not the magic: version 1, Same as 2, continue 1, Gentle 1, and five zero free slots.
  const uint8_t covered[] = {1, 2, 1, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(h.bytes[5], Crc8(covered, sizeof covered));
  // The settings the header had are untouched.
  EXPECT_EQ(h.ImageCount(), 3);
  EXPECT_EQ(h.Interval(), 300);
  EXPECT_EQ(ReadOptionsMark(h), OptionsMark::Valid);
  EXPECT_EQ(ReadPackageOptions(h), (PackageOptions{MonitorsMode::Same, true, MotionMode::Gentle}));
}

TEST(PackageOptions, Crc8MatchesTheKnownCheckValue) {
  // The catalogue's check value of CRC-8 (poly 0x07) over "123456789".
  const char* text = "123456789";
  EXPECT_EQ(Crc8(reinterpret_cast<const uint8_t*>(text), 9), 0xF4);
}

// All twelve combinations of three monitor modes, two continue values and two motion modes must
// round-trip and report no problems.
TEST(PackageOptions, EveryModeAndContinueRoundTrip) {
  for (const MonitorsMode m : {MonitorsMode::Primary, MonitorsMode::Each, MonitorsMode::Same}) {
    for (const bool c : {false, true}) {
      for (const MotionMode motion : {MotionMode::Off, MotionMode::Gentle}) {
        const PackageHeader h = Marked({m, c, motion});
        EXPECT_EQ(ReadPackageOptions(h), (PackageOptions{m, c, motion}))
            << MonitorsName(m) << " " << c << " " << MotionName(motion);
        EXPECT_TRUE(PackageOptionProblems(h).empty());
      }
    }
    EXPECT_EQ(MonitorsFromName(MonitorsName(m)), m);
  }
  // Unknown names give no value rather than a default mode.
  EXPECT_FALSE(MonitorsFromName("all").has_value());
  EXPECT_EQ(MotionFromName("gentle"), MotionMode::Gentle);
  EXPECT_EQ(MotionFromName("off"), MotionMode::Off);
  EXPECT_FALSE(MotionFromName("wild").has_value());
}

TEST(PackageOptions, HeadersWithoutAValidMarkHaveNone) {
  // What a header without a valid mark reads as.
  const PackageOptions none{MonitorsMode::Primary, false};
  struct Case {
    const char* label;
    std::function<void(PackageHeader&)> change;
    OptionsMark mark;
  };
  // Only an intact magic makes a mark, so junk or a one-letter change reads as None. A changed
  // check, option byte or free slot reads as BadCheck. Version 2 reads as UnknownVersion even
  // though its check no longer matches, so the version is judged before the check.
  const Case cases[] = {
      {"all zero", [](PackageHeader&) {}, OptionsMark::None},
      {"junk in every reserved byte",
       [](PackageHeader& h) {
         for (size_t i : kReserved) h.bytes[i] = static_cast<uint8_t>(0xA5 + i);
       },
       OptionsMark::None},
      {"every reserved byte 0xFF",
       [](PackageHeader& h) {
         for (size_t i : kReserved) h.bytes[i] = 0xFF;
       },
       OptionsMark::None},
      {"magic with a wrong check",
       [](PackageHeader& h) {
         WritePackageOptions(h, {MonitorsMode::Each, true});
         h.bytes[5] ^= 1;
       },
       OptionsMark::BadCheck},
      {"an option byte changed behind the check",
       [](PackageHeader& h) {
         WritePackageOptions(h, {MonitorsMode::Each, true});
         h.bytes[11] = 0;
       },
       OptionsMark::BadCheck},
      {"a free slot changed behind the check",
       [](PackageHeader& h) {
         WritePackageOptions(h, {MonitorsMode::Each, true});
         h.bytes[153] = 7;
       },
       OptionsMark::BadCheck},
      {"magic one letter off",
       [](PackageHeader& h) {
         WritePackageOptions(h, {MonitorsMode::Each, true});
         h.bytes[3] = 'X';
       },
       OptionsMark::None},
      {"version 2",
       [](PackageHeader& h) {
         WritePackageOptions(h, {MonitorsMode::Each, true});
         h.bytes[4] = 2;
       },
       OptionsMark::UnknownVersion},
  };
  for (const Case& c : cases) {
    PackageHeader h;
    // Every case starts from an all-zero header.
    c.change(h);
    EXPECT_EQ(ReadOptionsMark(h), c.mark) << c.label;
    EXPECT_EQ(ReadPackageOptions(h), none) << c.label;
  }
}

TEST(PackageOptions, UnknownValuesReadAsTheBehaviourWithoutTheOption) {
  PackageHeader h = Marked({MonitorsMode::Each, true});
  // 9, 2 and 2 are outside the known values; the check is recomputed so that the mark stays Valid
  // and only the values are in question.
  h.bytes[10] = 9;
  h.bytes[11] = 2;
  h.bytes[15] = 2;
  const uint8_t covered[] = {1, 9, 2, 2, 0, 0, 0, 0, 0};
  h.bytes[5] = Crc8(covered, sizeof covered);
  ASSERT_EQ(ReadOptionsMark(h), OptionsMark::Valid);
  // Each unknown field falls back on its own to the value it has without the option, and each
  // gives one problem, three in all.
  EXPECT_EQ(ReadPackageOptions(h), (PackageOptions{MonitorsMode::Primary, false, MotionMode::Off}));
  EXPECT_EQ(PackageOptionProblems(h).size(), 3u);
}

TEST(PackageOptions, WritingKeepsANewerWritersSlotsAndClearsForeignBytes) {
  // A valid mark whose free slot holds a later option: rewriting ours keeps it.
  PackageHeader newer = Marked({MonitorsMode::Each, true});
  // Free slot 16 is set to 1 under a matching check, standing for an option a newer writer stores
  // there.
  newer.bytes[16] = 1;
  const uint8_t covered[] = {1, 1, 1, 0, 1, 0, 0, 0, 0};
  newer.bytes[5] = Crc8(covered, sizeof covered);
  ASSERT_TRUE(WritePackageOptions(newer, {MonitorsMode::Primary, false}));
  EXPECT_EQ(newer.bytes[16], 1);
  EXPECT_EQ(ReadOptionsMark(newer), OptionsMark::Valid);
  EXPECT_EQ(ReadPackageOptions(newer), (PackageOptions{MonitorsMode::Primary, false}));

  // Another writer's bytes are cleared before the mark goes on.
  PackageHeader foreign;
  // With no magic, the 0x5A bytes belong to another writer and are cleared before the mark is
  // written.
  for (size_t i : kReserved) foreign.bytes[i] = 0x5A;
  ASSERT_TRUE(WritePackageOptions(foreign, {MonitorsMode::Same, false}));
  for (size_t i : {15, 16, 17, 18, 152, 153}) EXPECT_EQ(foreign.bytes[i], 0) << i;
  EXPECT_EQ(ReadPackageOptions(foreign), (PackageOptions{MonitorsMode::Same, false}));

  // Options of a version we do not know are left alone.
  PackageHeader unknown = Marked({MonitorsMode::Each, true});
  // Version 3 is unknown: the write returns false, changes no byte, and the single problem names
  // the version.
  unknown.bytes[4] = 3;
  const PackageHeader before = unknown;
  EXPECT_FALSE(WritePackageOptions(unknown, {MonitorsMode::Primary, false}));
  EXPECT_EQ(unknown, before);
  ASSERT_EQ(PackageOptionProblems(unknown).size(), 1u);
  EXPECT_NE(PackageOptionProblems(unknown)[0].find("version 3"), std::string::npos);
}

}  // namespace
}  // namespace pavonix
