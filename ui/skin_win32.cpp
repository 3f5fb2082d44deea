/*
 * Carries out the skin in two passes. Apply is called once per control after it is created: it
 * makes push buttons owner-drawn with a hover subclass, and it takes group boxes and progress bars
 * out of the visual style. HandleMessage then answers the window's erase, colour and WM_DRAWITEM
 * messages. The hover subclass marks a button with a window property, and DrawButton reads that
 * property to pick its highlighted colours. Both passes do nothing while the skin is inactive, so
 * SetActive must come before Apply or the buttons keep the system's drawing.
 */
#include "ui/skin_win32.h"

#include <commctrl.h>

#include <iterator>
#include <string>

namespace pavonix::ui {
namespace {

// Any non-null value of this property means the pointer is over the button; HoverProc sets and
// removes it and DrawButton reads it.
constexpr char kHotProperty[] = "PavonixSkinHot";

std::string ClassName(HWND hwnd) {
  char name[64] = {};
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

LONG_PTR ButtonType(HWND button) { return GetWindowLongPtrA(button, GWL_STYLE) & BS_TYPEMASK; }

// Takes a control out of the system's visual style, so that it honours the
// colours the skin gives it.  uxtheme.dll exists from Windows XP on.
void WithoutVisualStyle(HWND control) {
  using SetThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  // Looked up once, on the first call; the library is never freed here, so the pointer stays
  // usable. A missing library or export leaves it null, and the control keeps its themed look.
  static const auto setWindowTheme = [] {
    const HMODULE uxtheme = LoadLibraryA("uxtheme.dll");
    return uxtheme ? reinterpret_cast<SetThemeFn>(reinterpret_cast<void*>(GetProcAddress(uxtheme, "SetWindowTheme")))
                   : nullptr;
  }();
  // A one-space application and class list matches no theme, which turns the visual style off for
  // this control alone.
  if (setWindowTheme != nullptr) setWindowTheme(control, L" ", L" ");
}

// Tracks whether the pointer is over a skinned button, to draw it highlighted.
LRESULT CALLBACK HoverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_MOUSEMOVE:
      // Only the first move after entering sets the property, so the button repaints once on
      // entry. A TME_LEAVE request ends after one WM_MOUSELEAVE, so it is renewed each time the
      // pointer comes back.
      if (GetPropA(hwnd, kHotProperty) == nullptr) {
        SetPropA(hwnd, kHotProperty, reinterpret_cast<HANDLE>(1));
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = hwnd;
        TrackMouseEvent(&track);
        // No erase: DrawButton fills its whole rectangle itself.
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      break;
    case WM_MOUSELEAVE:
      RemovePropA(hwnd, kHotProperty);
      InvalidateRect(hwnd, nullptr, FALSE);
      break;
    case WM_NCDESTROY:
      RemovePropA(hwnd, kHotProperty);
      // Same subclass id 1 as Apply installs it with; the property goes before the window does.
      RemoveWindowSubclass(hwnd, HoverProc, 1);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// Per channel, weightOfB parts of b out of total, truncated. Example: Mix(face_, accent_, 2, 10)
// gives red (236*8 + 36*2)/10 = 196. total must not be zero.
COLORREF Mix(COLORREF a, COLORREF b, int weightOfB, int total) {
  auto channel = [&](int shift) {
    const int x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    return static_cast<COLORREF>((x * (total - weightOfB) + y * weightOfB) / total) << shift;
  };
  // Only the three colour bytes are rebuilt, so the top byte of the result is zero.
  return channel(0) | channel(8) | channel(16);
}

void FillGradient(HDC dc, const RECT& r, COLORREF top, COLORREF bottom) {
  const int height = r.bottom - r.top;
  if (height <= 0) return;
  // Row y gets y/(height-1) of bottom, so the first row is exactly top and the last is exactly
  // bottom. A one-row rectangle uses divisor 1 and gets top.
  for (int y = 0; y < height; ++y) {
    const RECT line{r.left, r.top + y, r.right, r.top + y + 1};
    const HBRUSH brush = CreateSolidBrush(Mix(top, bottom, y, height > 1 ? height - 1 : 1));
    FillRect(dc, &line, brush);
    DeleteObject(brush);
  }
}

}  // namespace

// faceBrush_ is declared after face_, so face_ already holds its colour when the brush is made
// from it.
SkinData::SkinData()
    : face_(RGB(236, 240, 246)),
      text_(RGB(28, 32, 44)),
      accent_(RGB(36, 68, 132)),
      groupCaption_(RGB(128, 0, 0)),
      faceBrush_(CreateSolidBrush(face_)) {}

void SkinData::Apply(HWND control) {
  if (!active_) return;
  const std::string cls = ClassName(control);
  if (cls == "Button") {
    const LONG_PTR type = ButtonType(control);
    // Only plain and default push buttons are restyled; check boxes, radio buttons and others keep
    // the system's drawing.
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
      const LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
      // Owner-draw replaces the type bits, so the parent now receives WM_DRAWITEM, which
      // HandleMessage answers through DrawButton.
      SetWindowLongPtrA(control, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
      SetWindowSubclass(control, HoverProc, 1, 0);
      InvalidateRect(control, nullptr, TRUE);
    } else if (type == BS_GROUPBOX) {
      // Without the style, the group box caption takes the colours set for its WM_CTLCOLORSTATIC
      // request.
      WithoutVisualStyle(control);
    }
  } else if (cls == PROGRESS_CLASSA) {
    WithoutVisualStyle(control);
    // The bar and background colours take effect only on an unthemed bar, hence WithoutVisualStyle
    // first.
    SendMessageA(control, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(accent_));
    SendMessageA(control, PBM_SETBKCOLOR, 0, static_cast<LPARAM>(RGB(255, 255, 255)));
  }
}

bool SkinData::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (!active_) return false;
  switch (message) {
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(window, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, faceBrush_.Get());
      // Non-zero tells the system the background is erased, so the class brush does not paint over
      // the face.
      result = 1;
      return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      const HWND control = reinterpret_cast<HWND>(lParam);
      const bool groupBox = ClassName(control) == "Button" && ButtonType(control) == BS_GROUPBOX;
      // A window that colours some statics itself (links, titles) answers their
      // request before it offers the message to the skin.
      SetTextColor(dc, groupBox ? groupCaption_ : text_);
      SetBkColor(dc, face_);
      // The skin's one brush paints every control background; nothing is created per request.
      result = reinterpret_cast<LRESULT>(faceBrush_.Get());
      return true;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // Other owner-drawn items, such as list or menu items, stay with the window's own handler.
      if (item->CtlType != ODT_BUTTON) return false;
      DrawButton(*item);
      result = TRUE;
      return true;
    }
    default:
      return false;
  }
}

void SkinData::DrawButton(const DRAWITEMSTRUCT& item) const {
  const HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool pressed = item.itemState & ODS_SELECTED;
  const bool disabled = item.itemState & ODS_DISABLED;
  const bool hot = GetPropA(item.hwndItem, kHotProperty) != nullptr && !disabled;
  // ODS_NOFOCUSRECT is set while keyboard cues are hidden, so the rectangle appears only after
  // keyboard use.
  const bool focused = (item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT);

  FillRect(dc, &r, faceBrush_.Get());
  const COLORREF white = RGB(255, 255, 255);
  // At rest: white a third of the way toward face, down to face. Hovered: white down to a tenth of
  // accent. Pressed: both ends pulled toward accent, by two and then three tenths.
  const COLORREF top = pressed ? Mix(face_, accent_, 2, 10) : hot ? white : Mix(white, face_, 1, 3);
  const COLORREF bottom = pressed ? Mix(face_, accent_, 3, 10) : hot ? Mix(face_, accent_, 1, 10) : face_;
  // Inset by one pixel so the rounded border covers the outer row. The earlier face fill leaves
  // the corners outside the curve the colour of the window.
  RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  FillGradient(dc, inner, top, bottom);

  const COLORREF border = disabled ? Mix(face_, text_, 3, 10) : hot || focused ? accent_ : Mix(face_, accent_, 5, 10);
  const HPEN pen = CreatePen(PS_SOLID, 1, border);
  const HGDIOBJ oldPen = SelectObject(dc, pen);
  // A null brush makes RoundRect draw only the outline and keep the gradient.
  const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  RoundRect(dc, r.left, r.top, r.right, r.bottom, 5, 5);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);

  wchar_t text[256] = {};
  // Captions longer than 255 characters are cut.
  GetWindowTextW(item.hwndItem, text, static_cast<int>(std::size(text)));
  const HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(item.hwndItem, WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, disabled ? Mix(face_, text_, 4, 10) : text_);
  RECT textRect = r;
  if (pressed) OffsetRect(&textRect, 1, 1);
  UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  // Hides the mnemonic underline until the keyboard is used, as system buttons do.
  if (item.itemState & ODS_NOACCEL) format |= DT_HIDEPREFIX;
  DrawTextW(dc, text, -1, &textRect, format);
  SelectObject(dc, oldFont);

  if (focused) {
    RECT focus{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
    DrawFocusRect(dc, &focus);
  }
}

}  // namespace pavonix::ui
