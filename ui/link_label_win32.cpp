/*
 * Makes a STATIC control that acts as a link. Create forces an underline, builds the label through
 * the Layout, and subclasses it so the hand cursor shows. The parent must pass its
 * WM_CTLCOLORSTATIC and WM_COMMAND to HandleParentMessage, which colours the text and runs the
 * click handler.
 */
#include "ui/link_label_win32.h"

#include <commctrl.h>

namespace pavonix::ui {
namespace {

// The hand over the link, as over links everywhere else.
LRESULT CALLBACK LinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_SETCURSOR) {
    // Returning TRUE stops the default handling, which would otherwise put the arrow back.
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
    return TRUE;
  }
  // The subclass removes itself as the window goes away, under the same id 1 that Create used.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, LinkProc, 1);
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

void LinkLabel::Create(Layout& layout, HWND parent, const std::string& text, const Rect96& r, int id, FontSpec font,
                       std::function<void()> onClick) {
  // The font comes by value, so the caller's spec keeps its own underline setting.
  font.underline = true;
  id_ = id;
  onClick_ = std::move(onClick);
  // Without SS_NOTIFY a STATIC sends no STN_CLICKED, and the click handler would never run.
  hwnd_ = layout.AddControl(parent, "STATIC", text, SS_LEFT | SS_NOTIFY | SS_NOPREFIX, r, id, font);
  SetWindowSubclass(hwnd_, LinkProc, 1, 0);
}

bool LinkLabel::HandleParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) const {
  // Before Create nothing matches, so every message is left to the parent.
  if (hwnd_ == nullptr) return false;
  if (message == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lParam) == hwnd_) {
    const HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, kColour);
    // A transparent background lets the returned brush show behind the text.
    SetBkMode(dc, TRANSPARENT);
    result = reinterpret_cast<LRESULT>(background_);
    return true;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == id_ && HIWORD(wParam) == STN_CLICKED) {
    if (onClick_) onClick_();
    result = 0;
    return true;
  }
  return false;
}

}  // namespace pavonix::ui
