/*
 * Walks ANSI text one character at a time, a lead byte taking the byte after it along, and builds
 * the path cuts on that walk. Every search starts at byte 0 and steps by CharLength, so a trail
 * byte is never tested as a character of its own. FolderPart and NamePart rest on FindLastCharOf,
 * the trailing-backslash pair on EndsWithCharOf.
 */
#include "paths/path_rules.h"

namespace pavonix {

LeadBytes LeadBytes::CodePage932() {
  return From([](uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); });
}

#ifndef _WIN32
const LeadBytes& SystemLeadBytes() {
  // Without Windows no byte leads, so every byte is its own character.
  static const LeadBytes none;
  return none;
}
#endif

size_t CharLength(std::string_view text, size_t at, const LeadBytes& lead) {
  // A lead byte at the very end counts as one byte, so no walk steps past the text.
  return lead.IsLead(static_cast<uint8_t>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

size_t LastCharStart(std::string_view text, const LeadBytes& lead) {
  size_t last = std::string_view::npos;
  // With code page 932, "\x95\x5C" gives i = 0 then 2, so last is 0 and the 0x5C is never a start.
  for (size_t i = 0; i < text.size(); i += CharLength(text, i, lead)) last = i;
  return last;
}

size_t FindFirstCharOf(std::string_view text, std::string_view chars, const LeadBytes& lead) {
  for (size_t i = 0; i < text.size(); i += CharLength(text, i, lead)) {
    // A two-byte character is skipped whole even when its bytes appear in chars.
    if (CharLength(text, i, lead) == 1 && chars.find(text[i]) != std::string_view::npos) return i;
  }
  return std::string_view::npos;
}

size_t FindLastCharOf(std::string_view text, std::string_view chars, const LeadBytes& lead) {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < text.size(); i += CharLength(text, i, lead)) {
    if (CharLength(text, i, lead) == 1 && chars.find(text[i]) != std::string_view::npos) found = i;
  }
  return found;
}

bool EndsWithCharOf(std::string_view text, std::string_view chars, const LeadBytes& lead) {
  const size_t last = LastCharStart(text, lead);
  // last + 1 == size demands a one-byte last character, so text ending 0x95 0x5C does not end with
  // "\".
  return last != std::string_view::npos && last + 1 == text.size() && chars.find(text[last]) != std::string_view::npos;
}

std::string_view FolderPart(std::string_view path, const LeadBytes& lead) {
  const size_t separator = FindLastCharOf(path, "\\:", lead);
  // "C:\Saver\Ocean.scr" finds "\" at 8 and gives "C:\Saver\"; "C:x" gives "C:".
  return separator == std::string_view::npos ? std::string_view{} : path.substr(0, separator + 1);
}

std::string_view NamePart(std::string_view path, const LeadBytes& lead) {
  return path.substr(FolderPart(path, lead).size());
}

std::string IncludeTrailingBackslash(std::string_view path, const LeadBytes& lead) {
  std::string out(path);
  if (!EndsWithCharOf(path, "\\", lead)) out += '\\';
  return out;
}

std::string ExcludeTrailingBackslash(std::string_view path, const LeadBytes& lead) {
  // The last character is then the single byte "\", so dropping one byte is exact.
  if (EndsWithCharOf(path, "\\", lead)) path.remove_suffix(1);
  return std::string(path);
}

}  // namespace pavonix
