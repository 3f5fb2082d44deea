#include "installer/setup_info.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace pavonix {

std::string_view FirstLine(std::string_view text) {
  return text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
}

std::string ReadFirstLine(FileHandle& file) {
  std::string line;
  char chunk[4096];
  for (;;) {
    const size_t got = file.Read(chunk, sizeof chunk);
    const std::string_view part(chunk, got);
    const std::string_view upToEnd = FirstLine(part);
    line.append(upToEnd);
    if (upToEnd.size() < part.size() || got < sizeof chunk) return line;
  }
}

std::string ScreensaverNameFromLine(std::string_view line) {
  return std::string(line.substr(0, line.size() > 4 ? line.size() - 4 : 0));
}

std::string TrimName(std::string_view name) {
  while (!name.empty() && IsBlankOrControl(name.front())) name.remove_prefix(1);
  return TrimRightName(name);
}

std::string TrimRightName(std::string_view name) {
  while (!name.empty() && IsBlankOrControl(name.back())) name.remove_suffix(1);
  return std::string(name);
}

std::string MakeShortName(std::string_view name) {
  std::string result;
  for (const char c : name) {
    if (!IsBlankOrControl(c)) result += c;
    if (name.size() > 8 && result.size() >= 6) return result + "~1";
  }
  return result;
}

std::string ShortScreensaverFileName(std::string_view name) { return TrimRightName(MakeShortName(name)) + ".scr"; }

namespace {

// Names that Windows takes for devices whatever extension follows them: a copy
// "into" NUL.scr would succeed and then the engine's source would be deleted.
bool IsDeviceName(std::string_view trimmed) {
  std::string_view stem = trimmed.substr(0, std::min(trimmed.find('.'), trimmed.size()));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  std::string upper(stem);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static constexpr std::array<std::string_view, 4> kPlain{"CON", "PRN", "AUX", "NUL"};
  if (std::find(kPlain.begin(), kPlain.end(), upper) != kPlain.end()) return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
         upper[3] <= '9';
}

}  // namespace

NameProblem CheckScreensaverName(std::string_view name, const LeadBytes& lead) {
  const std::string trimmed = TrimName(name);
  if (trimmed.empty()) return NameProblem::Empty;
  // A NUL anywhere would cut the name short in every system call, so the files,
  // the registry key and the window would each see a different name.
  if (name.find('\0') != std::string_view::npos) return NameProblem::NotAFileName;
  for (size_t i = 0; i < trimmed.size(); i += CharLength(trimmed, i, lead)) {
    if (CharLength(trimmed, i, lead) == 2) continue;
    const char c = trimmed[i];
    if (static_cast<unsigned char>(c) < 32 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) {
      return NameProblem::NotAFileName;
    }
  }
  if (IsDeviceName(trimmed)) return NameProblem::NotAFileName;
  return NameProblem::None;
}

std::string WithEditLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace pavonix
