/*
 * Places Windows controls from rectangles given at 96 DPI, and places them again when the window
 * grows or its DPI changes. Each added or kept control is recorded with its 96-DPI rectangle, its
 * font, its anchors, and any size the system added beyond what was asked. Target turns a record
 * into pixels using the current Layout and the extra width and height last passed to Arrange.
 * MoveTo, Arrange and ChangeDpi all place controls through Target. Labels marked by FitToText are
 * sized to their text again after each placement.
 */
#include "ui/control_layout_win32.h"

#include <iterator>
#include <utility>

namespace pavonix::ui {

ControlLayout::ControlLayout(UINT dpi) : layout_(std::make_unique<Layout>(dpi)) {}

std::unique_ptr<ControlLayout> ControlLayout::ForWindow(HWND window, int clientWidth96, int clientHeight96,
                                                        DWORD style, DWORD exStyle) {
  // The window is resized so that its client area is the given 96-DPI size, scaled to the window's
  // own DPI.
  auto layout = std::make_unique<ControlLayout>(WindowDpi(window));
  const SIZE size = layout->Scale().WindowSizeFor(clientWidth96, clientHeight96, style, exStyle);
  SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return layout;
}

HWND ControlLayout::Add(HWND parent, const char* className, const std::string& text, DWORD style, const Rect96& r,
                        int id, const FontSpec& font, Anchors anchors, DWORD exStyle) {
  const HWND control = layout_->AddControl(parent, className, text, style, r, id, font, exStyle);
  const RECT asked = layout_->ToPixels(r);
  RECT made{};
  GetWindowRect(control, &made);
  Placed p;
  p.hwnd = control;
  p.rect = r;
  p.font = font;
  p.hasFont = true;
  p.anchors = anchors;
  const std::string cls(className);
  // Combo boxes are as high as their text; what was asked is the list's height.
  if (cls != "COMBOBOX") {
    // If an edit asked for 100 pixels wide comes out 104, added.cx is 4, and every later placement
    // keeps those extra pixels.
    p.added = {(made.right - made.left) - (asked.right - asked.left),
               (made.bottom - made.top) - (asked.bottom - asked.top)};
  }
  // An etched line keeps the height the system gave it; Target then uses this height instead of
  // the scaled rectangle's.
  if (cls == "STATIC" && (style & SS_TYPEMASK) == SS_ETCHEDHORZ) p.fixedHeight = made.bottom - made.top;
  placed_.push_back(p);
  return control;
}

// Records a control made elsewhere. It has no added size, and its font changes with DPI only if
// the overload with a font is used.
void ControlLayout::Keep(HWND hwnd, const Rect96& r, Anchors anchors) {
  Placed p;
  p.hwnd = hwnd;
  p.rect = r;
  p.anchors = anchors;
  placed_.push_back(p);
}

void ControlLayout::Keep(HWND hwnd, const Rect96& r, const FontSpec& font, Anchors anchors) {
  Keep(hwnd, r, anchors);
  placed_.back().font = font;
  placed_.back().hasFont = true;
}

void ControlLayout::FitToText(HWND hwnd) {
  // Only a recorded control keeps the mark for later placements; the size is set now in either
  // case.
  if (Placed* p = Find(hwnd)) p->fitToText = true;
  SizeToText(hwnd);
}

void ControlLayout::SizeToText(HWND control) const {
  const LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
  // Left-aligned text without word wrap stays on one line, so the measured single-line width is
  // the width the label needs.
  SetWindowLongPtrA(control, GWL_STYLE, (style & ~static_cast<LONG_PTR>(SS_TYPEMASK)) | SS_LEFTNOWORDWRAP);
  wchar_t text[512] = {};
  GetWindowTextW(control, text, static_cast<int>(std::size(text)));
  RECT extent{0, 0, 0, 0};
  const HDC dc = GetDC(control);
  // The control's own font is selected so the measurement matches how the text is drawn.
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
  DrawTextW(dc, text, -1, &extent, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  // The width gets a small margin from the layout on top of the text's extent.
  SetWindowPos(control, nullptr, 0, 0, extent.right + (*layout_)(4), extent.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

ControlLayout::Placed* ControlLayout::Find(HWND hwnd) {
  for (Placed& p : placed_) {
    if (p.hwnd == hwnd) return &p;
  }
  return nullptr;
}

const ControlLayout::Placed* ControlLayout::Find(HWND hwnd) const {
  for (const Placed& p : placed_) {
    if (p.hwnd == hwnd) return &p;
  }
  return nullptr;
}

Rect96 ControlLayout::PlaceOf96(HWND hwnd) const {
  const Placed* p = Find(hwnd);
  // An unrecorded control gives an empty rectangle.
  return p != nullptr ? p->rect : Rect96{};
}

void ControlLayout::MoveTo(HWND hwnd, const Rect96& r) {
  Placed* p = Find(hwnd);
  if (p == nullptr) return;
  // The stored rectangle changes first, so later Arrange calls keep the control at its new place.
  p->rect = r;
  const RECT target = Target(*p);
  SetWindowPos(hwnd, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (p->fitToText) SizeToText(hwnd);
}

RECT ControlLayout::Target(const Placed& p) const {
  RECT r = layout_->ToPixels(p.rect);
  r.right += p.added.cx;
  // A fixed height replaces the scaled one: with a fixed height of 2, bottom is top + 2 whatever
  // the rectangle says.
  r.bottom = p.fixedHeight != 0 ? r.top + p.fixedHeight : r.bottom + p.added.cy;
  // moveX shifts both edges by the extra width, and growX moves only the right edge. With both
  // set, the right edge moves twice: extra width 50 moves left by 50 and right by 100.
  if (p.anchors.moveX) OffsetRect(&r, extraWidth_, 0);
  if (p.anchors.moveY) OffsetRect(&r, 0, extraHeight_);
  if (p.anchors.growX) r.right += extraWidth_;
  if (p.anchors.growY) r.bottom += extraHeight_;
  return r;
}

void ControlLayout::Arrange(int extraWidth, int extraHeight) {
  extraWidth_ = extraWidth;
  extraHeight_ = extraHeight;
  // All moves go in one batch. If the batch cannot be begun, or a deferred move returns null, the
  // remaining controls are moved one at a time.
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
  if (batch != nullptr) EndDeferWindowPos(batch);
  // A label sized to its text keeps the size of its text where it now lies.
  for (const Placed& p : placed_) {
    if (p.fitToText) SizeToText(p.hwnd);
  }
}

void ControlLayout::ChangeDpi(UINT dpi, int extraWidth, int extraHeight) {
  // The old layout owns the fonts the controls still use: it goes only after
  // each control has taken its new font.
  const std::unique_ptr<Layout> old = std::exchange(layout_, std::make_unique<Layout>(dpi));
  for (const Placed& p : placed_) {
    // The redraw flag is FALSE because Arrange, called next, moves every control anyway.
    if (p.hasFont) SendMessageA(p.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(layout_->Font(p.font)), FALSE);
  }
  Arrange(extraWidth, extraHeight);
}

RECT ControlLayout::PlaceOf(HWND hwnd) const {
  const Placed* p = Find(hwnd);
  // The pixel rectangle where Arrange would put the control, or an empty one when it is not
  // recorded.
  return p != nullptr ? Target(*p) : RECT{};
}

}  // namespace pavonix::ui
