// Paths in a double-byte code page: only a byte that is a character of its own can
// be a separator, a dot or a trailing backslash.
#include <gtest/gtest.h>

#include <string>

#include "paths/path_rules.h"

namespace pavonix {
namespace {

// Shift-JIS characters whose second byte is 0x5C, the byte of "\".
const std::string kHyo = "\x95\x5C";  // 表
const std::string kSo = "\x83\x5C";   // ソ
const std::string kUmi = "\x8A\x43";  // 海

// Lead-byte table for Shift-JIS; a lead byte joins the byte after it into one character.
const LeadBytes kShiftJis = LeadBytes::CodePage932();
// No lead bytes, so each byte stands alone and the 0x5C inside 表 counts as a backslash.
const LeadBytes kSingleByte;

TEST(PathRules, CutsPathsByCharacter) {
  struct Case {
    const char* label;
    std::string path;
    const LeadBytes* lead;
    std::string folder;
    std::string name;
  };
  // With kSingleByte, the 0x5C inside 表 is a separator, so the folder ends just after 0x95 and the
  // name is ".scr". A lead byte at the very end has no second byte and stands alone.
  const Case cases[] = {
      {"file name ending in 0x5C", "C:\\Saver\\" + kHyo + ".scr", &kShiftJis, "C:\\Saver\\", kHyo + ".scr"},
      {"same bytes, single-byte code page", "C:\\Saver\\" + kHyo + ".scr", &kSingleByte, "C:\\Saver\\\x95\\",
       ".scr"},
      {"folder names ending in 0x5C", "C:\\" + kSo + "\\" + kHyo + "\\Ocean.scr", &kShiftJis,
       "C:\\" + kSo + "\\" + kHyo + "\\", "Ocean.scr"},
      {"name without a separator", kHyo + kUmi, &kShiftJis, "", kHyo + kUmi},
      {"drive and a double-byte name", "C:" + kHyo, &kShiftJis, "C:", kHyo},
      {"lone lead byte at the end stands alone", "C:\\a\x95", &kShiftJis, "C:\\", "a\x95"},
      {"lead byte takes the separator after it", "C:\\a\x95\\b", &kShiftJis, "C:\\", "a\x95\\b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderPart(c.path, *c.lead), c.folder) << c.label;
    EXPECT_EQ(NamePart(c.path, *c.lead), c.name) << c.label;
  }
}

TEST(PathRules, FindsDotsAndTrailingBackslashesByCharacter) {
  // 海 and 表 take two bytes each, so the dot is at offset 4.
  EXPECT_EQ(FindFirstCharOf(kUmi + kHyo + ".Waves.scr", ".", kShiftJis), 4u);
  // The dot at 2 is the last match, because the 0x5C at 4 is the second byte of ソ and not a
  // backslash.
  EXPECT_EQ(FindLastCharOf(kHyo + "." + kSo, ".\\", kShiftJis), 2u);
  EXPECT_EQ(FindLastCharOf(kHyo + kSo, "\\", kShiftJis), std::string::npos);
  // 表 starts at 2; its second byte, at 3, is not the start of a character.
  EXPECT_EQ(LastCharStart("ab" + kHyo, kShiftJis), 2u);
  EXPECT_EQ(LastCharStart("", kShiftJis), std::string::npos);

  struct Case {
    const char* label;
    std::string path;
    const LeadBytes* lead;
    std::string included;
    std::string excluded;
  };
  const Case cases[] = {
      {"folder ending in 表", "C:\\" + kHyo, &kShiftJis, "C:\\" + kHyo + "\\", "C:\\" + kHyo},
      {"folder ending in 表 and \\", "C:\\" + kHyo + "\\", &kShiftJis, "C:\\" + kHyo + "\\", "C:\\" + kHyo},
      {"same bytes, single-byte code page", "C:\\" + kHyo, &kSingleByte, "C:\\" + kHyo, "C:\\\x95"},
      {"empty", "", &kShiftJis, "\\", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IncludeTrailingBackslash(c.path, *c.lead), c.included) << c.label;
    EXPECT_EQ(ExcludeTrailingBackslash(c.path, *c.lead), c.excluded) << c.label;
  }
}

}  // namespace
}  // namespace pavonix
