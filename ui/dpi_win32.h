// Dots per inch, and layouts given in pixels at 96 DPI scaled in one place.
//
// The programs declare themselves DPI aware (per monitor v2, falling back to
// system aware) in their manifests, so Windows does not stretch their windows:
// the full-screen show covers every physical pixel, and dialogs lay out their
// controls for the DPI themselves through Scale.
#pragma once

#include <windows.h>

namespace pavonix::ui {

// The DPI a window is shown at: GetDpiForWindow where the system has it, else the
// screen's LOGPIXELSX (the system DPI).
UINT WindowDpi(HWND hwnd);

// The system DPI (96 at 100 %, 144 at 150 %).
UINT SystemDpi();

// WM_DPICHANGED (Windows 8.1 and later): a per-monitor aware window moved to a
// monitor of another DPI.  HIWORD(wParam) is the new DPI, lParam the RECT the
// system suggests for the window at that DPI.
constexpr UINT kDpiChangedMessage = 0x02E0;

// Moves and sizes a window to the rectangle WM_DPICHANGED suggests for it.
void TakeSuggestedRect(HWND window, const RECT& suggested);

// A length given at 96 DPI, at dpi: MulDiv(pixels, dpi, 96).
inline int Scale(int pixels96, UINT dpi) { return MulDiv(pixels96, static_cast<int>(dpi), 96); }

// Declares the process DPI aware at run time as well: per monitor v2 where the
// system knows it, then system aware.  The manifest does the same on systems
// that read it; this covers the ones that do not.  Call before any window.
void MakeProcessDpiAware();

// A font whose character cells are pixelHeight96 pixels high at 96 DPI, at dpi.
HFONT CreatePixelFont(const char* face, int pixelHeight96, UINT dpi, bool bold, bool underline = false);

}  // namespace pavonix::ui
