/*
 * Draws a label's text three times, highlight, shadow and then face, into an off-screen bitmap and
 * copies it to the screen. Create registers the class once for the module, makes the control
 * through the layout and stores the object's pointer in the window's user data. Procedure reads
 * that pointer back for each message, and the destructor clears it so that later messages see
 * null. The font and DPI come from the layout at creation, and WM_SETFONT and SetDpi can change
 * them later.
 */
#include "installer/dr_label_win32.h"

#include "ui/dpi_win32.h"
#include "ui/handles_win32.h"
#include "ui/window_win32.h"

namespace pavonix {
namespace {

constexpr char kClassName[] = "DRLabel";

void RegisterClassOnce(WNDPROC procedure) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  // A class that an earlier label registered is left as it is, since registering the same name
  // again would fail.
  if (GetClassInfoExA(instance, kClassName, &existing)) return;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.lpszClassName = kClassName;
  // Any other registration failure goes to ui::RaiseLastError.
  if (!RegisterClassExA(&wc)) ui::RaiseLastError("Cannot register the window class");
}

}  // namespace

DRLabel::~DRLabel() {
  // If the window outlives the object, Procedure then finds null instead of a destroyed label.
  if (hwnd_ != nullptr && IsWindow(hwnd_)) SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
}

void DRLabel::Create(ui::Layout& layout, HWND parent, const ui::Rect96& r, int id, const ui::FontSpec& font) {
  RegisterClassOnce(&DRLabel::Procedure);
  hwnd_ = layout.AddControl(parent, kClassName, "", 0, r, id, font);
  font_ = layout.Font(font);
  dpi_ = layout.Dpi();
  // Until here Procedure sees no object, so messages during creation get the default handling.
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Repaints with the font and DPI just taken.
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void DRLabel::SetBackground(HBRUSH brush) {
  background_ = brush;
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, TRUE);
}

void DRLabel::SetDpi(UINT dpi) {
  dpi_ = dpi;
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, TRUE);
}

void DRLabel::Paint(HDC dc, const RECT& client) const {
  FillRect(dc, &client, background_);
  // At most 1023 characters are drawn, and the buffer stays nul-terminated.
  char text[1024] = {};
  GetWindowTextA(hwnd_, text, sizeof text);
  // With no font set, the stock GUI font is used.
  ui::Selected font(dc, font_ != nullptr ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  const int depth = ui::Scale(depth96, dpi_);
  // The face sits one depth in from the top left, so that the highlight is not
  // cut off, and wraps one depth short of the right edge for the shadow.
  const RECT face{client.left + depth, client.top + depth, client.right - depth, client.bottom - depth};
  const UINT format = DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX;
  const struct {
    int offset;
    COLORREF colour;
  } layers[] = {{-depth, highlight}, {depth, shadow}, {0, textColour}};
  for (const auto& layer : layers) {
    RECT r = face;
    OffsetRect(&r, layer.offset, layer.offset);
    SetTextColor(dc, layer.colour);
    DrawTextA(dc, text, -1, &r, format);
  }
}

LRESULT CALLBACK DRLabel::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<DRLabel*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_SETTEXT: {
      // The default procedure stores the text, and the whole label is then invalidated so that
      // Paint draws the new text.
      const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_SETFONT:
      if (self != nullptr) self->font_ = reinterpret_cast<HFONT>(wParam);
      // The low word of lParam is WM_SETFONT's redraw flag.
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return self != nullptr ? reinterpret_cast<LRESULT>(self->font_) : 0;
    case WM_ERASEBKGND: return 1;  // painted whole in WM_PAINT, without flicker
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      if (self != nullptr) {
        // Drawn off screen first: three passes of text straight onto the
        // screen would flash.
        const HDC memory = CreateCompatibleDC(dc);
        // Made compatible with the screen DC, since a bitmap made for the fresh memory DC would be
        // monochrome.
        const ui::GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(dc, client.right, client.bottom));
        {
          // Scoped so that the bitmap is deselected before the memory DC is deleted and the bitmap
          // freed.
          ui::Selected selected(memory, bitmap.Get());
          self->Paint(memory, client);
          BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        }
        DeleteDC(memory);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace pavonix
