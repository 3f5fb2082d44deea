// Names in any language.
//
// The programs that take file names from their user (the Maker and the
// command-line tools) keep them in UTF-8 inside, on every system.  On Windows
// they become UTF-16 at the system's edge, where the wide functions take them:
// the ANSI functions know only the characters of this PC's code page, so on an
// English Windows "海滩.jpg" would reach them as "??.jpg" and never be found.
// The engine and the installer, which take their own names from ANSI calls and
// hand them to ANSI calls, keep the ANSI code page (path_rules.h).
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pavonix {

// A path object for a UTF-8 name.  The C++ library's file system calls must be
// given names so: from a plain string, Windows' library reads them in the C
// library's locale, not in UTF-8.
inline std::filesystem::path Utf8Path(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A path object's name in UTF-8.
inline std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// fopen for a UTF-8 name.
std::FILE* OpenFileUtf8(const std::string& path, const char* mode);

#ifdef _WIN32
// UTF-8 and UTF-16 both ways.  Bytes that are not UTF-8 become U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
// Text in this PC's ANSI code page (as the ANSI functions give it) as UTF-8.
std::string Utf8FromAnsi(std::string_view ansi);
// The text in this PC's ANSI code page, for a program that reads it so;
// nothing when a character has no place there.  No "best fit": "Š" does not
// become "S", nor "€" "?", where the code page lacks them.
std::optional<std::string> AnsiFromUtf8(std::string_view utf8);
#endif

}  // namespace pavonix
