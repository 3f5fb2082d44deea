// The controls of a window, laid out at 96 DPI and scaled, with what each one
// needs to be placed afresh: its place and font at 96 DPI, so that a change of
// DPI or of the window's size places it again from the same figures, however
// often it comes.  The settings dialog, the installer and the Maker's windows
// all keep their controls in one.
//
// What a control added to its size when it was created stays: spin arrows take
// a minimum width, at every DPI; an etched line keeps exactly the height it was
// made with.  A resizable window's control may move with the right or bottom
// edge, or grow with it, by the room the window has beyond its first size.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/controls_win32.h"

namespace pavonix::ui {

struct Anchors {
  bool moveX = false;  // keeps its distance to the right edge
  bool moveY = false;  // keeps its distance to the bottom edge
  bool growX = false;  // keeps both distances, left and right
  bool growY = false;
};

class ControlLayout {
 public:
  explicit ControlLayout(UINT dpi);

  // The layout of a window's controls at the DPI the window is shown at, with
  // the window (of this style and extended style) sized so that its client
  // area is clientWidth96 x clientHeight96 at 96 DPI.
  static std::unique_ptr<ControlLayout> ForWindow(HWND window, int clientWidth96, int clientHeight96, DWORD style,
                                                  DWORD exStyle);

  Layout& Scale() { return *layout_; }
  UINT Dpi() const { return layout_->Dpi(); }
  int operator()(int pixels96) const { return (*layout_)(pixels96); }

  // Creates a control at r (96 DPI) in parent and keeps it in the layout.
  HWND Add(HWND parent, const char* className, const std::string& text, DWORD style, const Rect96& r, int id,
           const FontSpec& font, Anchors anchors = {}, DWORD exStyle = 0);
  // Keeps a window made elsewhere in the layout: without a font of its own, or
  // with the layout's font for font, which it takes anew at a change of DPI.
  void Keep(HWND hwnd, const Rect96& r, Anchors anchors);
  void Keep(HWND hwnd, const Rect96& r, const FontSpec& font, Anchors anchors = {});
  // Sizes a label kept in the layout to its text, on the lines it was given,
  // now and after every change of DPI.
  void FitToText(HWND hwnd);

  // The place of a control kept in the layout, at 96 DPI; and a new place for
  // it, taken at once.
  Rect96 PlaceOf96(HWND hwnd) const;
  void MoveTo(HWND hwnd, const Rect96& r);

  // Places every control for the room the window has beyond its first size,
  // in pixels at the current DPI.
  void Arrange(int extraWidth = 0, int extraHeight = 0);
  // A new DPI: every control takes the font made for it, then Arrange.
  void ChangeDpi(UINT dpi, int extraWidth = 0, int extraHeight = 0);

  // Where a control lies now, in its parent's client pixels.
  RECT PlaceOf(HWND hwnd) const;

 private:
  struct Placed {
    HWND hwnd = nullptr;
    Rect96 rect;
    FontSpec font;
    bool hasFont = false;
    bool fitToText = false;
    Anchors anchors;
    SIZE added{0, 0};     // what the control added to the size asked for
    int fixedHeight = 0;  // an etched line's, in pixels
  };
  Placed* Find(HWND hwnd);
  const Placed* Find(HWND hwnd) const;
  RECT Target(const Placed& p) const;
  void SizeToText(HWND hwnd) const;

  std::unique_ptr<Layout> layout_;
  std::vector<Placed> placed_;
  int extraWidth_ = 0;
  int extraHeight_ = 0;
};

}  // namespace pavonix::ui
