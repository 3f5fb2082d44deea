// A window of another program for the end-to-end tests: a plain magenta
// rectangle that stands for a document the user left open, for a test to look
// for on the screen.  It stays until it is closed.
//   coloured_window.exe <left> <top> <width> <height>
#include <windows.h>

#include <cstdlib>

namespace {

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc < 5) return 2;
  const int x = std::atoi(__argv[1]);
  const int y = std::atoi(__argv[2]);
  const int width = std::atoi(__argv[3]);
  const int height = std::atoi(__argv[4]);
  WNDCLASSA wc{};
  wc.lpfnWndProc = Procedure;
  wc.hInstance = instance;
  wc.lpszClassName = "E2EColouredWindow";
  wc.hbrBackground = CreateSolidBrush(RGB(0xFF, 0x00, 0xFF));
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClassA(&wc);
  // A popup: no frame or caption, so that every pixel of it is the colour.
  const HWND window = CreateWindowExA(0, "E2EColouredWindow", "coloured window", WS_POPUP | WS_VISIBLE, x, y, width,
                                      height, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
