// A three-dimensional label: the text drawn three times, a highlight up and to
// the left, a shadow down and to the right, and the face on top, so that it
// stands out of the window like an embossed title.  Word-wrapped, no border.
#pragma once

#include <windows.h>

#include <string>

#include "ui/controls_win32.h"

namespace pavonix {

class DRLabel {
 public:
  DRLabel() = default;
  ~DRLabel();
  DRLabel(const DRLabel&) = delete;
  DRLabel& operator=(const DRLabel&) = delete;

  // Creates the label at r (96 DPI) in parent with the layout's font for font.
  void Create(ui::Layout& layout, HWND parent, const ui::Rect96& r, int id, const ui::FontSpec& font);
  HWND Handle() const { return hwnd_; }

  COLORREF textColour = RGB(0, 0, 0);
  COLORREF highlight = RGB(0, 0, 255);
  COLORREF shadow = RGB(0, 0, 128);
  // How far highlight and shadow stand off the face, in pixels at 96 DPI.
  int depth96 = 1;

  // The brush behind the text (the window's face).
  void SetBackground(HBRUSH brush);
  // The DPI the label is shown at, for the depth.
  void SetDpi(UINT dpi);

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc, const RECT& client) const;

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  HBRUSH background_ = GetSysColorBrush(COLOR_BTNFACE);
  UINT dpi_ = 96;
};

}  // namespace pavonix
