/*
 * Times putting whole frames on a Windows screen. A topmost popup window of the target size shows
 * a canvas filled with a fixed byte pattern. Each repetition times three rounds of ten frames:
 * converting the canvas into a 32-bit BGRX buffer, the presenter's Present, and a direct 24-bit
 * SetDIBitsToDevice. Medians are taken over the repetitions. The blit time is not timed alone: it
 * is derived from the Present and conversion medians.
 */
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "engine/graphics/canvas.h"
#include "engine/graphics/pixel_convert.h"
#include "engine/windows/presenter_win32.h"
#include "tools/common/cli.h"
#include "tools/pavonix-bench/present_timing.h"

namespace pavonix::bench {
namespace {

constexpr int kFramesPerRound = 10;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // For an even count this takes the upper middle value: of 4 values, index 2.
  return v.empty() ? 0 : v[v.size() / 2];
}

// A round of frames, ended by a read from the window so that the display
// server's work is counted too; the time per frame.
double Round(HWND window, const std::function<void()>& frame) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFramesPerRound; ++i) frame();
  GdiFlush();
  const HDC dc = GetDC(window);
  GetPixel(dc, 0, 0);
  ReleaseDC(window, dc);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
         kFramesPerRound;
}

}  // namespace

PresentTiming MeasurePresent(int32_t width, int32_t height, int reps) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "PavonixBenchPresent";
  RegisterClassA(&wc);
  const HWND window = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "pavonix-bench", WS_POPUP | WS_VISIBLE, 0, 0,
                                      width, height, nullptr, nullptr, wc.hInstance, nullptr);
  if (window == nullptr) throw cli::ToolError("cannot open a window for --present");
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);

  Canvas canvas(width, height);
  {
    Bitmap& pixels = canvas.Pixels();
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* row = pixels.Row(y);
      // Each byte gets its own value, truncated to 8 bits, so the frame is not one flat colour.
      for (int32_t x = 0; x < 3 * width; ++x) row[x] = static_cast<uint8_t>(x * 7 + y * 3);
    }
  }
  const TRect whole{0, 0, width, height};
  WindowPresenter presenter(window, canvas, WindowPresenter::Pacing::None);
  std::vector<uint8_t> bgrx(static_cast<size_t>(width) * height * 4);

  BITMAPINFO info24{};
  info24.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info24.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so the canvas's first row goes to the window's top.
  info24.bmiHeader.biHeight = -height;
  info24.bmiHeader.biPlanes = 1;
  info24.bmiHeader.biBitCount = 24;
  info24.bmiHeader.biCompression = BI_RGB;

  std::vector<double> convert, present, direct, blit;
  for (int r = 0; r < reps; ++r) {
    convert.push_back(Round(window, [&] { CopyToBgrx(canvas.Pixels(), whole, bgrx.data(), 4 * size_t(width)); }));
    present.push_back(Round(window, [&] { presenter.Present(whole); }));
    direct.push_back(Round(window, [&] {
      const HDC dc = GetDC(window);
      SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, canvas.Pixels().Data(), &info24, DIB_RGB_COLORS);
      ReleaseDC(window, dc);
    }));
  }
  DestroyWindow(window);
  PresentTiming t;
  t.convertMs = Median(convert);
  t.presentMs = Median(present);
  // Present both converts and blits, so the blit share is the difference. Medians from separate
  // rounds can make that difference negative (convert 2.1 ms, present 2.0 ms), hence the floor at
  // zero.
  t.blitMs = std::max(0.0, t.presentMs - t.convertMs);
  t.direct24Ms = Median(direct);
  return t;
}

}  // namespace pavonix::bench
