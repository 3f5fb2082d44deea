#include "ui/tab_page_win32.h"

#include <commctrl.h>

#include <utility>

namespace pavonix::ui {

void TabPage::Create(HWND parent, const char* className, int controlId, const RECT& r, Handler handler) {
  handler_ = std::move(handler);
  ClassSpec windowClass;
  windowClass.name = className;
  windowClass.background = GetSysColorBrush(COLOR_BTNFACE);
  CreateSpec spec;
  // A control parent: the keyboard's navigation walks into its controls.
  // No WS_CLIPCHILDREN: group boxes paint only their frame and caption and
  // leave their inside to the page.
  spec.style = WS_CHILD;
  spec.exStyle = WS_EX_CONTROLPARENT;
  spec.x = r.left;
  spec.y = r.top;
  spec.width = r.right - r.left;
  spec.height = r.bottom - r.top;
  spec.parent = parent;
  Window::Create(windowClass, spec);
  SetWindowLongPtrA(Handle(), GWLP_ID, controlId);
}

LRESULT TabPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (handler_ && handler_(Handle(), message, wParam, lParam, result)) return result;
  return DefaultProc(message, wParam, lParam);
}

void AddTabs(HWND tabs, std::initializer_list<const char*> captions) {
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  int index = 0;
  for (const char* caption : captions) {
    item.pszText = const_cast<char*>(caption);
    TabCtrl_InsertItem(tabs, index++, &item);
  }
}

void ShowTabPage(HWND tabs, std::initializer_list<HWND> pages, int index) {
  TabCtrl_SetCurSel(tabs, index);
  int i = 0;
  for (const HWND page : pages) ShowWindow(page, i++ == index ? SW_SHOW : SW_HIDE);
}

}  // namespace pavonix::ui
