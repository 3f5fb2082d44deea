/*
 * Keeps each control's place at 96 DPI, its font and its anchors in one list, so that its pixel
 * place can be worked out afresh for any DPI and window size. Add creates the control through the
 * current ui::Layout and records it, while Keep records a window made elsewhere, which gets no
 * font. Target turns one record into pixels; Arrange stores the extra room and applies Target to
 * every record, and PlaceOf answers from the same Target. ChangeDpi swaps in a new ui::Layout,
 * gives each control its new font, then calls Arrange.
 */
#include "maker/control_layout_win32.h"

#include <utility>

namespace pavonix::maker {

ControlLayout::ControlLayout(UINT dpi) : layout_(std::make_unique<ui::Layout>(dpi)) {}

HWND ControlLayout::Add(HWND parent, const char* className, const std::string& text, DWORD style,
                        const ui::Rect96& r, int id, const ui::FontSpec& font, Anchors anchors, DWORD exStyle) {
  const HWND control = layout_->AddControl(parent, className, text, style, r, id, font, exStyle);
  // Measured once, in pixels at the DPI of creation: asked 100 x 22 and made 104 x 24 gives added
  // {4, 2}, which Target adds on every placing.
  const RECT asked = layout_->ToPixels(r);
  RECT made{};
  GetWindowRect(control, &made);
  Placed p;
  p.hwnd = control;
  p.rect = r;
  p.font = font;
  p.hasFont = true;
  p.anchors = anchors;
  // Combo boxes are as high as their text; what was asked is the list's height.
  if (std::string(className) != "COMBOBOX") {
    p.added = {(made.right - made.left) - (asked.right - asked.left),
               (made.bottom - made.top) - (asked.bottom - asked.top)};
  }
  placed_.push_back(p);
  return control;
}

void ControlLayout::Keep(HWND hwnd, const ui::Rect96& r, Anchors anchors) {
  Placed p;
  p.hwnd = hwnd;
  p.rect = r;
  p.anchors = anchors;
  placed_.push_back(p);
}

RECT ControlLayout::Target(const Placed& p) const {
  RECT r = layout_->ToPixels(p.rect);
  r.right += p.added.cx;
  r.bottom += p.added.cy;
  // A move shifts both edges and a grow only the far one: with extraWidth_ 50 and left 10, right
  // 110, moveX gives 60 to 160 and growX gives 10 to 160.
  if (p.anchors.moveX) OffsetRect(&r, extraWidth_, 0);
  if (p.anchors.moveY) OffsetRect(&r, 0, extraHeight_);
  if (p.anchors.growX) r.right += extraWidth_;
  if (p.anchors.growY) r.bottom += extraHeight_;
  return r;
}

void ControlLayout::Arrange(int extraWidth, int extraHeight) {
  extraWidth_ = extraWidth;
  extraHeight_ = extraHeight;
  // When the batch cannot be begun, or DeferWindowPos fails partway and returns null, the
  // remaining controls are placed one by one with SetWindowPos.
  HDWP batch = BeginDeferWindowPos(static_cast<int>(placed_.size()));
  for (const Placed& p : placed_) {
    const RECT r = Target(p);
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (batch != nullptr) {
      batch = DeferWindowPos(batch, p.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
    } else {
      SetWindowPos(p.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
    }
  }
  // All deferred moves happen together here.
  if (batch != nullptr) EndDeferWindowPos(batch);
}

void ControlLayout::ChangeDpi(UINT dpi, int extraWidth, int extraHeight) {
  // The old layout owns the fonts the controls still use: it goes only after
  // each control has taken its new font.
  const std::unique_ptr<ui::Layout> old = std::exchange(layout_, std::make_unique<ui::Layout>(dpi));
  for (const Placed& p : placed_) {
    // Windows recorded by Keep have no font and keep the one they had.
    if (p.hasFont) SendMessageA(p.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(layout_->Font(p.font)), FALSE);
  }
  Arrange(extraWidth, extraHeight);
}

RECT ControlLayout::PlaceOf(HWND hwnd) const {
  for (const Placed& p : placed_) {
    if (p.hwnd == hwnd) return Target(p);
  }
  // A window that is not in the list gives an empty rectangle.
  return RECT{};
}

}  // namespace pavonix::maker
