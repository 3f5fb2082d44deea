// The controls of a Maker window, laid out at 96 DPI and scaled, as the
// settings dialog lays out its own: each control keeps its place and font at
// 96 DPI, so that a change of DPI or of the window's size places it afresh from
// the same figures, however often it comes.
//
// The main window can be resized: a control may move with the right or bottom
// edge, or grow with it, by the room the window has beyond its first size.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/controls_win32.h"

namespace pavonix::maker {

struct Anchors {
  bool moveX = false;  // keeps its distance to the right edge
  bool moveY = false;  // keeps its distance to the bottom edge
  bool growX = false;  // keeps both distances, left and right
  bool growY = false;
};

class ControlLayout {
 public:
  explicit ControlLayout(UINT dpi);

  ui::Layout& Scale() { return *layout_; }
  UINT Dpi() const { return layout_->Dpi(); }
  int operator()(int pixels96) const { return (*layout_)(pixels96); }

  // Creates a control at r (96 DPI) in parent and keeps it in the layout.
  HWND Add(HWND parent, const char* className, const std::string& text, DWORD style, const ui::Rect96& r, int id,
           const ui::FontSpec& font, Anchors anchors = {}, DWORD exStyle = 0);
  // Keeps a window made elsewhere in the layout; without a font of its own.
  void Keep(HWND hwnd, const ui::Rect96& r, Anchors anchors);

  // Places every control for the room the window has beyond its first size,
  // in pixels at the current DPI.
  void Arrange(int extraWidth, int extraHeight);
  // A new DPI: every control takes the font made for it, then Arrange.
  void ChangeDpi(UINT dpi, int extraWidth, int extraHeight);

  // Where a control lies now, in its parent's client pixels.
  RECT PlaceOf(HWND hwnd) const;

 private:
  struct Placed {
    HWND hwnd = nullptr;
    ui::Rect96 rect;
    ui::FontSpec font;
    bool hasFont = false;
    Anchors anchors;
    SIZE added{0, 0};  // what the control added to the size asked for
  };
  RECT Target(const Placed& p) const;

  std::unique_ptr<ui::Layout> layout_;
  std::vector<Placed> placed_;
  int extraWidth_ = 0;
  int extraHeight_ = 0;
};

}  // namespace pavonix::maker
