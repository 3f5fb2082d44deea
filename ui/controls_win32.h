// Child controls of a window, laid out in pixels at 96 DPI and scaled once.
//
// The windows of every program (the engine's settings, the installer, the
// Maker) give their layouts as positions and sizes at 96 DPI.  A Layout turns
// them into pixels for the window's DPI, so that at 150 % nothing is clipped or
// tiny, and creates each control with its font; a ControlLayout
// (control_layout_win32.h) keeps them to place them again at another DPI.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <tuple>

#include "ui/dpi_win32.h"
#include "ui/handles_win32.h"

namespace pavonix::ui {

struct Rect96 {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A font by face, character height in pixels at 96 DPI, and style.
struct FontSpec {
  const char* face = "Tahoma";
  int pixelHeight = 11;
  bool bold = false;
  bool underline = false;
};

class Layout {
 public:
  explicit Layout(UINT dpi) : dpi_(dpi) {}
  UINT Dpi() const { return dpi_; }
  int operator()(int pixels96) const { return Scale(pixels96, dpi_); }
  RECT ToPixels(const Rect96& r) const {
    return RECT{(*this)(r.x), (*this)(r.y), (*this)(r.x + r.width), (*this)(r.y + r.height)};
  }

  // The font for this DPI; made once per spec and kept for the layout's life.
  HFONT Font(const FontSpec& spec);

  // Creates a child control at r (96 DPI) with the font, and returns it.
  HWND AddControl(HWND parent, const char* className, const std::string& text, DWORD style, const Rect96& r, int id,
                  const FontSpec& font, DWORD exStyle = 0);

  // The window size whose client area is width x height at 96 DPI, for the style.
  SIZE WindowSizeFor(int clientWidth96, int clientHeight96, DWORD style, DWORD exStyle) const;

 private:
  UINT dpi_;
  std::map<std::tuple<std::string, int, bool, bool>, GdiObject<HFONT>> fonts_;
};

// A window centred on the work area of the monitor that holds most of it.
void CenterOnScreen(HWND window);

}  // namespace pavonix::ui
