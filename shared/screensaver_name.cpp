#include "shared/screensaver_name.h"

#include <array>
#include <string>

namespace pavonix {
namespace {

// Windows takes these for devices whatever follows them: a copy "into" NUL.scr
// would succeed and lose the engine.
bool IsDeviceName(std::string_view name) {
  std::string upper;
  for (const char c : name) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  static constexpr std::array<std::string_view, 4> kPlain{"CON", "PRN", "AUX", "NUL"};
  for (const std::string_view d : kPlain) {
    if (upper == d) return true;
  }
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
         upper[3] <= '9';
}

}  // namespace

NameCheck CheckNameRule(std::string_view name, const LeadBytes& lead) {
  if (name.empty()) return {NameFault::Empty};
  if (name.size() > kMaxScreensaverNameLength) return {NameFault::TooLong};
  for (size_t i = 0; i < name.size(); i += CharLength(name, i, lead)) {
    if (CharLength(name, i, lead) == 2) continue;
    const char ch = name[i];
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127) return {NameFault::ControlCharacter};
    if (std::string_view("<>:\"/\\|?*").find(ch) != std::string_view::npos) {
      return {NameFault::ForbiddenCharacter, ch};
    }
    // The first half of a double-byte character with nothing after it: in
    // "<name>.scr" it would take the dot for its second half, and the engine,
    // which finds its package by its own name's last four characters and its
    // entry by the part before the first dot, would find neither.
    if (lead.IsLead(c) && i + 1 == name.size()) return {NameFault::ForbiddenCharacter, ch};
  }
  // Only a name that could be a file name at all is told about its dot:
  // "..\Startup\Evil" has a worse fault than its dots.
  if (FindFirstCharOf(name, ".", lead) != std::string_view::npos) return {NameFault::Dot};
  if (IsDeviceName(name)) return {NameFault::DeviceName};
  return {};
}

}  // namespace pavonix
