// Cutting paths in the system's ANSI code page, character by character.
//
// In the double-byte code pages (Japanese, Chinese, Korean) a character may take two
// bytes, and the second byte of a pair can be almost any byte from 0x40 up, 0x5C
// included: "表" in Shift-JIS is 0x95 0x5C.  Cut at every 0x5C byte, C:\Saver\表.scr
// would give the folder C:\Saver\<0x95>\ and no file name.  So every search for a
// separator, a dot or a trailing "\" here walks the text from its start the way the
// system does (a lead byte takes the byte after it along, unless the text ends
// there), and only a byte that is a character of its own can match.
//
// Every function takes the code page's lead bytes; the programs pass
// SystemLeadBytes(), the tests a table of their choice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pavonix {

// Which bytes open a double-byte character.
class LeadBytes {
 public:
  // None: the single-byte code pages (1252 and its kin).
  LeadBytes() = default;
  // Shift-JIS, Windows code page 932: 0x81..0x9F and 0xE0..0xFC.
  static LeadBytes CodePage932();
  // Every byte b with lead(b); the Windows build fills it from the system.
  template <typename Predicate>
  static LeadBytes From(Predicate lead) {
    LeadBytes bytes;
    for (unsigned b = 0; b < 256; ++b) bytes.table_[b] = lead(static_cast<uint8_t>(b));
    return bytes;
  }

  bool IsLead(uint8_t byte) const { return table_[byte]; }

 private:
  std::array<bool, 256> table_{};
};

// The lead bytes of the ANSI code page this process runs in: on Windows the
// system's answer (IsDBCSLeadByte), elsewhere none.
const LeadBytes& SystemLeadBytes();

// Byte length of the character that starts at text[at]: 2 for a lead byte with a
// byte after it, else 1.
size_t CharLength(std::string_view text, size_t at, const LeadBytes& lead);
// Where the last character of text starts; npos for empty text.
size_t LastCharStart(std::string_view text, const LeadBytes& lead);
// Where the first / last character that is one of chars starts, or npos.  chars are
// single-byte characters; a byte inside a double-byte character never matches.
size_t FindFirstCharOf(std::string_view text, std::string_view chars, const LeadBytes& lead);
size_t FindLastCharOf(std::string_view text, std::string_view chars, const LeadBytes& lead);
// True when text's last character is one of chars.
bool EndsWithCharOf(std::string_view text, std::string_view chars, const LeadBytes& lead);

// The path up to and including its last "\" or ":" (empty without one), and what
// follows it: C:\Saver\Ocean.scr gives C:\Saver\ and Ocean.scr.
std::string_view FolderPart(std::string_view path, const LeadBytes& lead);
std::string_view NamePart(std::string_view path, const LeadBytes& lead);

// The path with one "\" at its end (added unless its last character is one), and
// without it (removed when its last character is one).
std::string IncludeTrailingBackslash(std::string_view path, const LeadBytes& lead);
std::string ExcludeTrailingBackslash(std::string_view path, const LeadBytes& lead);

}  // namespace pavonix
