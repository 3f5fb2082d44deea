/*
 * Finds the DPI a window or the screen is shown at, declares the process DPI aware, and makes
 * fonts sized at 96 DPI for another DPI. Entry points that older systems may lack are looked up by
 * name in user32.dll at run time through SystemFunction. When a lookup fails, each caller falls
 * back to an older call or to the system DPI.
 */
#include "ui/dpi_win32.h"

namespace pavonix::ui {
namespace {

template <class Function>
Function SystemFunction(const char* library, const char* name) {
  // GetModuleHandleA only finds a module already loaded, so nothing is loaded here; a missing
  // module or name gives nullptr.
  const HMODULE module = GetModuleHandleA(library);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

UINT SystemDpi() {
  const HDC screen = GetDC(nullptr);
  // Without a screen DC, or with a DPI that is not positive, 96 is used, so callers always get a
  // usable divisor.
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

UINT WindowDpi(HWND hwnd) {
  // Windows 10 1607 and later; looked up at run time so that older systems run.
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = SystemFunction<GetDpiForWindowFn>("user32.dll", "GetDpiForWindow");
  if (getDpiForWindow != nullptr && hwnd != nullptr) {
    const UINT dpi = getDpiForWindow(hwnd);
    // Zero from the call counts as failure and falls through to the system DPI.
    if (dpi > 0) return dpi;
  }
  return SystemDpi();
}

void MakeProcessDpiAware() {
  using SetContextFn = BOOL(WINAPI*)(HANDLE);
  using SetAwareFn = BOOL(WINAPI*)();
  const auto setContext = SystemFunction<SetContextFn>("user32.dll", "SetProcessDpiAwarenessContext");
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 and _SYSTEM_AWARE, as handles.
  if (setContext != nullptr &&
      (setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))) ||
       setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-2))))) {
    return;
  }
  const auto setAware = SystemFunction<SetAwareFn>("user32.dll", "SetProcessDPIAware");
  // Its result is ignored: nothing else is left to try.
  if (setAware != nullptr) setAware();
}

void TakeSuggestedRect(HWND window, const RECT& suggested) {
  // The suggested RECT holds corners, while SetWindowPos takes a width and height.
  SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

HFONT CreatePixelFont(const char* face, int pixelHeight96, UINT dpi, bool bold, bool underline) {
  LOGFONTA lf{};
  // A negative height asks for the character height, without the internal leading.
  lf.lfHeight = -Scale(pixelHeight96, dpi);
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = underline ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  // lstrcpynA cuts a longer face to fit LF_FACESIZE, ending it with a null.
  lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirectA(&lf);
}

}  // namespace pavonix::ui
