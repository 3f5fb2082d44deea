/*
 * Turns 96-DPI layouts into real child controls and window sizes at one DPI, and centres windows
 * on their monitor. Font caches fonts per spec, so every control made by AddControl with the same
 * FontSpec shares one HFONT. Those fonts are deleted with the Layout, so its controls must not
 * outlive it. WindowSizeFor turns a wanted client size into the outer window size for the same
 * DPI.
 */
#include "ui/controls_win32.h"

#include "ui/text_win32.h"
#include "ui/window_win32.h"

namespace pavonix::ui {

HFONT Layout::Font(const FontSpec& spec) {
  // The face is copied into the key as a string, so two specs whose face pointers differ but spell
  // the same name share one font; the key never includes the DPI, which is fixed for the Layout.
  auto key = std::make_tuple(std::string(spec.face), spec.pixelHeight, spec.bold, spec.underline);
  auto found = fonts_.find(key);
  if (found == fonts_.end()) {
    found = fonts_.emplace(key, GdiObject<HFONT>(CreatePixelFont(spec.face, spec.pixelHeight, dpi_, spec.bold,
                                                                 spec.underline)))
                .first;
  }
  return found->second.Get();
}

HWND Layout::AddControl(HWND parent, const char* className, const std::string& text, DWORD style, const Rect96& r,
                        int id, const FontSpec& font, DWORD exStyle) {
  // Both corners are scaled rather than the size, so neighbouring controls that touch at 96 DPI
  // still touch after rounding.
  const RECT p = ToPixels(r);
  const HWND control = CreateWindowExA(exStyle, className, text.c_str(), style | WS_CHILD | WS_VISIBLE, p.left, p.top,
                                       p.right - p.left, p.bottom - p.top, parent,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                                       nullptr);
  if (control == nullptr) RaiseLastError(std::string("Cannot create a control of class ") + className);
  // A text beyond ASCII goes in again whole: the ANSI creation knows only the code page's letters.
  for (const char c : text) {
    // A single byte at or above 0x80 is enough; pure ASCII keeps the text given at creation.
    if (static_cast<unsigned char>(c) >= 0x80) {
      SetControlText(control, text);
      break;
    }
  }
  // FALSE asks for no redraw, since the control has only just been created.
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(Font(font)), FALSE);
  return control;
}

SIZE Layout::WindowSizeFor(int clientWidth96, int clientHeight96, DWORD style, DWORD exStyle) const {
  // At 144 DPI a 300 x 200 client becomes 450 x 300 before the frame is added.
  RECT r{0, 0, (*this)(clientWidth96), (*this)(clientHeight96)};
  // Per-monitor aware windows measure their frame for their own DPI where the
  // system can (Windows 10 1607 and later).
  using AdjustForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  // Looked up once per process; the static keeps the result for later calls.
  static const auto adjustForDpi = reinterpret_cast<AdjustForDpiFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "AdjustWindowRectExForDpi")));
  // If the call is missing or fails, the frame is measured without a DPI, at the system's own.
  if (adjustForDpi == nullptr || !adjustForDpi(&r, style, FALSE, exStyle, dpi_)) {
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
  }
  return SIZE{r.right - r.left, r.bottom - r.top};
}

void CenterOnScreen(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &mi);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  // The work area leaves out the taskbar; with a 1920-wide work area from 0 and a 600-wide window,
  // x = (1920 - 600) / 2 = 660.
  const int x = mi.rcWork.left + ((mi.rcWork.right - mi.rcWork.left) - width) / 2;
  const int y = mi.rcWork.top + ((mi.rcWork.bottom - mi.rcWork.top) - height) / 2;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace pavonix::ui
