// The code page 932 table and the character walk, checked against the system's own
// answers for that code page, and the process's table against its code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "paths/path_rules.h"

namespace pavonix {
namespace {

TEST(PathRulesWin32, CodePage932IsTheSystemsShiftJis) {
  const LeadBytes ours = LeadBytes::CodePage932();
  for (unsigned b = 0; b < 256; ++b) {
    EXPECT_EQ(ours.IsLead(static_cast<uint8_t>(b)), IsDBCSLeadByteEx(932, static_cast<BYTE>(b)) != FALSE)
        << "byte " << b;
  }
}

TEST(PathRulesWin32, WalksCharactersAsCharNextDoes) {
  const LeadBytes shiftJis = LeadBytes::CodePage932();
  const std::string texts[] = {"C:\\Saver\\\x95\x5C.scr", "\x83\x5C\x83\x74\x83\x67\\a", "ab\x95", "\x95\\\x8A\x43"};
  for (const std::string& text : texts) {
    size_t ours = 0;
    for (const char* p = text.c_str(); *p; ours += CharLength(text, ours, shiftJis)) {
      ASSERT_EQ(static_cast<size_t>(p - text.c_str()), ours) << text;
      p = CharNextExA(932, p, 0);
    }
    EXPECT_EQ(ours, text.size()) << text;
  }
}

TEST(PathRulesWin32, SystemLeadBytesAreTheActiveCodePages) {
  for (unsigned b = 0; b < 256; ++b) {
    EXPECT_EQ(SystemLeadBytes().IsLead(static_cast<uint8_t>(b)), IsDBCSLeadByte(static_cast<BYTE>(b)) != FALSE)
        << "byte " << b;
  }
}

}  // namespace
}  // namespace pavonix
