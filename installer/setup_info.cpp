/*
 * Derives the screensaver's names from the first line of the install information file and checks
 * them. The first line is read a chunk at a time and its last four characters are dropped to give
 * the name, which is then trimmed, turned into an 8.3 stem, or checked against the shared naming
 * rule. WithEditLineEnds separately turns every line end into CR LF for an edit control.
 */
#include "installer/setup_info.h"

#include <algorithm>

#include "shared/screensaver_name.h"

namespace pavonix {

std::string_view FirstLine(std::string_view text) {
  // find_first_of gives npos when there is no line end, and min turns that into the whole length.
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
    // Stops once a line end falls inside this chunk, or on a short read at end of file or failure;
    // ten bytes with no line end return after the first read.
    if (upToEnd.size() < part.size() || got < sizeof chunk) return line;
  }
}

std::string ScreensaverNameFromLine(std::string_view line) {
  // "Ocean Waves.scr", 15 characters, gives "Ocean Waves"; "a.scr" gives "a".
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
    // The test runs after each character, blanks included, and the length counts blanks: "Sun set
    // 1" has 9 characters, so after "Sunset" it returns "Sunset~1".
    if (name.size() > 8 && result.size() >= 6) return result + "~1";
  }
  return result;
}

std::string ShortScreensaverFileName(std::string_view name) { return TrimRightName(MakeShortName(name)) + ".scr"; }

NameProblem CheckScreensaverName(std::string_view name, const LeadBytes& lead) {
  // A NUL anywhere, even among the blanks that the trim drops, would cut the
  // registry key short in every system call, so the files, the key and the
  // window would each see a different name.
  if (name.find('\0') != std::string_view::npos && !TrimName(name).empty()) return NameProblem::NotAFileName;
  // The trimmed name is what is checked, so blanks at either end never cause a fault.
  switch (CheckNameRule(TrimName(name), lead).fault) {
    case NameFault::None: return NameProblem::None;
    case NameFault::Empty: return NameProblem::Empty;
    case NameFault::Dot: return NameProblem::HoldsADot;
    case NameFault::TooLong:
    case NameFault::ControlCharacter:
    case NameFault::ForbiddenCharacter:
    case NameFault::DeviceName: return NameProblem::NotAFileName;
  }
  // Reached only for a fault value outside the listed cases.
  return NameProblem::NotAFileName;
}

std::string WithEditLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      // A CR followed by LF counts as one line end, so "a\r\nb" stays as it is, while "a\n\rb" has
      // two line ends and becomes "a\r\n\r\nb".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace pavonix
