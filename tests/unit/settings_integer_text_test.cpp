// The integer reading behind the interval edit and the spin arrows.
#include <gtest/gtest.h>

#include <string>

#include "engine/settings/integer_text.h"

namespace pavonix {
namespace {

// Decimal text may have a sign, leading zeros and leading spaces. Hex text may start with $, x, X,
// 0x or 0X and a sign. "$FFFFFFFF" reads as -1 because hex takes all 32 bits as they stand, while
// decimal outside the int32 range is refused. A tab, a trailing blank or a lone prefix makes the
// text invalid.
TEST(IntegerText, ReadsThePlatformsIntegers) {
  struct Case {
    const char* text;
    bool valid;
    int32_t value;
  };
  const Case cases[] = {
      {"0", true, 0},          {"60", true, 60},           {"   42", true, 42},
      {"+7", true, 7},         {"-7", true, -7},           {"007", true, 7},
      {"$FF", true, 255},      {"xff", true, 255},         {"X10", true, 16},
      {"0x10", true, 16},      {"0X10", true, 16},         {"-$10", true, -16},
      {"$FFFFFFFF", true, -1}, {"$000000010", true, 16},   {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"", false, 0},          {" ", false, 0},            {"-", false, 0},
      {"$", false, 0},         {"0x", false, 0},           {"12 ", false, 0},
      {"\t12", false, 0},      {"1 2", false, 0},          {"12a", false, 0},
      {"$1G", false, 0},       {"2147483648", false, 0},   {"-2147483649", false, 0},
      {"$100000000", false, 0}, {"+-1", false, 0},         {"1.0", false, 0},
  };
  for (const Case& c : cases) {
    if (c.valid) {
      EXPECT_EQ(StrToInt(c.text), c.value) << "'" << c.text << "'";
    } else {
      EXPECT_THROW(StrToInt(c.text), EConvertError) << "'" << c.text << "'";
      // Any text that StrToInt refuses gives IntervalFromText the value 5.
      EXPECT_EQ(IntervalFromText(c.text), 5) << "'" << c.text << "'";
    }
  }
}

// The interval keeps the value read modulo 65536: -1 gives 65535, 65537 gives 1, and $12345
// (74565) keeps 0x2345.
TEST(IntegerText, TheIntervalKeepsTheLow16Bits) {
  EXPECT_EQ(IntervalFromText("-1"), 65535);
  EXPECT_EQ(IntervalFromText("65536"), 0);
  EXPECT_EQ(IntervalFromText("65537"), 1);
  EXPECT_EQ(IntervalFromText("-65536"), 0);
  EXPECT_EQ(IntervalFromText("$12345"), 0x2345);
  EXPECT_EQ(IntervalFromText("5"), 5);
}

}  // namespace
}  // namespace pavonix
