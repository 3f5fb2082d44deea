/*
 * Converts among UTF-8, UTF-16 and the ANSI code page with two system calls each: the first asks
 * the length, the second fills a buffer of that length. ANSI and UTF-8 meet only through UTF-16.
 */
#include <windows.h>

#include "paths/utf8_names.h"

namespace pavonix {
namespace {

std::wstring Widen(UINT codePage, std::string_view text) {
  // Empty text returns at once, since the system call fails on a zero length instead of giving
  // empty output.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  // A failed length query gives 0, which is kept as an empty string rather than a negative size.
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view utf8) { return Widen(CP_UTF8, utf8); }

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::string Utf8FromAnsi(std::string_view ansi) { return Utf8FromWide(Widen(CP_ACP, ansi)); }

std::optional<std::string> AnsiFromUtf8(std::string_view utf8) {
  const std::wstring wide = WideFromUtf8(utf8);
  // Empty input becomes empty ANSI text, not a failure.
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  BOOL lost = FALSE;
  // With WC_NO_BEST_FIT_CHARS, lost is set by any character without an exact place in the code
  // page, and that gives nothing rather than a substitute.
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &lost);
  if (length <= 0 || lost) return std::nullopt;
  std::string ansi(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, ansi.data(), length, nullptr, &lost);
  // Checked again for the call that fills the buffer.
  if (lost) return std::nullopt;
  return ansi;
}

}  // namespace pavonix
