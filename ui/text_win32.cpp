/*
 * Converts between the program's narrow text and UTF-16 through one process-wide code page. That
 * code page is the ANSI one until UseUtf8Text switches it to UTF-8. Control texts and captions
 * always travel through the wide window functions.
 */
#include "ui/text_win32.h"

#include <atomic>

namespace pavonix::ui {
namespace {

// Atomic, because it is read by every conversion and may be switched while other threads convert.
std::atomic<UINT> codePage{CP_ACP};

}  // namespace

void UseUtf8Text() { codePage = CP_UTF8; }

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call measures and the second converts. The explicit size counts no terminator, and a
  // failed measurement gives an empty string rather than an error.
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) WideCharToMultiByte(codePage, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::string ControlText(HWND control) {
  // The extra character holds the terminator GetWindowTextW writes. The string is then cut to the
  // count actually copied, which may be smaller than the reported length.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

void SetControlText(HWND control, const std::string& text) { SetWindowTextW(control, Widen(text).c_str()); }

void SetCaption(HWND window, const std::string& text) {
  const std::wstring wide = Widen(text);
  DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

}  // namespace pavonix::ui
