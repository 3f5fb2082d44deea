/*
 * Puts the canvas on the window through a 32-bit top-down DIB section selected into a memory DC.
 * Convert copies an area of the canvas into the DIB while holding the canvas lock and then the DIB
 * lock. Present and Repaint each convert first and then BitBlt under the DIB lock alone, so the
 * canvas is not held while the window is drawn. Frames are paced by the performance counter and,
 * where dwmapi.dll exists, the compositor.
 */
#include "engine/windows/presenter_win32.h"

#include <stdexcept>

#include "engine/graphics/pixel_convert.h"

namespace pavonix {
namespace {

class QpcClock final : public PacingClock {
 public:
  QpcClock() { QueryPerformanceFrequency(&frequency_); }
  int64_t NowMicroseconds() override {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Whole seconds and the remainder are scaled apart so the count times a million cannot
    // overflow; at a frequency of 10,000,000 a count of 25,000,001 gives 2 × 1,000,000 + 5,000,001
    // × 1,000,000 / 10,000,000 = 2,500,000 us.
    return now.QuadPart / frequency_.QuadPart * 1000000 +
           now.QuadPart % frequency_.QuadPart * 1000000 / frequency_.QuadPart;
  }
  void SleepMicroseconds(int64_t us) override {
    // Rounded up to whole milliseconds, so that a frame is never shown early; the
    // show raises the system's timer resolution to 1 ms while it runs.
    if (us > 0) ::Sleep(static_cast<DWORD>((us + 999) / 1000));
  }

 private:
  LARGE_INTEGER frequency_;
};

// The desktop compositor of Vista and later.  dwmapi.dll is looked up at run time
// so that older systems run; where it is missing, the desktop is never composed.
class DwmCompositor final : public Compositor {
 public:
  DwmCompositor() : library_(LoadLibraryA("dwmapi.dll")) {
    if (!library_) return;
    isEnabled_ = reinterpret_cast<IsEnabledFn>(
        reinterpret_cast<void*>(GetProcAddress(library_.Get(), "DwmIsCompositionEnabled")));
    flush_ = reinterpret_cast<FlushFn>(reinterpret_cast<void*>(GetProcAddress(library_.Get(), "DwmFlush")));
  }
  bool Enabled() override {
    BOOL enabled = FALSE;
    // Composition counts as on only when both exports were found, the query succeeds and it
    // reports enabled.
    return isEnabled_ != nullptr && flush_ != nullptr && SUCCEEDED(isEnabled_(&enabled)) && enabled;
  }
  void WaitForRefresh() override {
    // Without DwmFlush this returns at once.
    if (flush_ != nullptr) flush_();
  }

 private:
  using IsEnabledFn = HRESULT(WINAPI*)(BOOL*);
  using FlushFn = HRESULT(WINAPI*)();
  ui::Library library_;
  IsEnabledFn isEnabled_ = nullptr;
  FlushFn flush_ = nullptr;
};

}  // namespace

int32_t DisplayRefreshRate(HWND window) {
  const HDC dc = GetDC(window);
  int rate = dc ? GetDeviceCaps(dc, VREFRESH) : 0;
  if (dc) ReleaseDC(window, dc);
  // A rate of 0 or 1 stands for the hardware default rather than a real rate, so the current
  // display mode is asked next; if it also gives 1 or less, the result is 0.
  if (rate > 1) return rate;
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode) && mode.dmDisplayFrequency > 1) {
    return static_cast<int32_t>(mode.dmDisplayFrequency);
  }
  return 0;
}

WindowPresenter::WindowPresenter(HWND window, Canvas& canvas, Pacing pacing) : window_(window), canvas_(canvas) {
  const Bitmap& pixels = canvas.Pixels();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = pixels.Width();
  info.bmiHeader.biHeight = -pixels.Height();  // top-down, as the canvas
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  dib_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  // The memory DC is created only after this check, so a throw leaves no DC behind.
  if (!dib_ || bits == nullptr) throw std::runtime_error("Not enough memory for the show's picture");
  bits_ = static_cast<uint8_t*>(bits);
  // Rows are packed: at four bytes per pixel no padding is needed, so 800 pixels give 3200 bytes.
  stride_ = static_cast<size_t>(pixels.Width()) * 4;
  memory_ = CreateCompatibleDC(nullptr);
  // The old bitmap is kept so that the destructor can select it back before the DC is deleted.
  oldBitmap_ = SelectObject(memory_, dib_.Get());
  {
    std::lock_guard<std::mutex> hold(canvas.Lock());
    // The DIB is filled once here, so a repaint before the first frame shows the canvas.
    CopyToBgrx(pixels, pixels.Bounds(), bits_, stride_);
  }
  clock_ = std::make_unique<QpcClock>();
  // With Pacing::None there is no pacer, so Present skips BeforeFrame and RefreshIntervalUs gives
  // 0.
  if (pacing == Pacing::ToDisplay) {
    compositor_ = std::make_unique<DwmCompositor>();
    pacer_ = std::make_unique<FramePacer>(*clock_, DisplayRefreshRate(window), compositor_.get());
  }
}

WindowPresenter::~WindowPresenter() {
  SelectObject(memory_, oldBitmap_);
  DeleteDC(memory_);
}

void WindowPresenter::Convert(const TRect& area) {
  std::lock_guard<std::mutex> canvasHold(canvas_.Lock());
  std::lock_guard<std::mutex> dibHold(dibLock_);
  CopyToBgrx(canvas_.Pixels(), area, bits_, stride_);
}

void WindowPresenter::Present(const TRect& changed) {
  // Convert releases both locks before BeforeFrame, so neither is held during the pacing wait.
  Convert(changed);
  if (pacer_) pacer_->BeforeFrame();
  // An empty change is still converted and paced, but nothing is drawn.
  if (!changed.IsEmpty()) {
    std::lock_guard<std::mutex> dibHold(dibLock_);
    ui::WindowDC dc(window_);
    if (dc) {
      BitBlt(dc.Get(), changed.Left, changed.Top, changed.Width(), changed.Height(), memory_, changed.Left,
             changed.Top, SRCCOPY);
    }
    // GdiFlush sends this thread's batched GDI calls out now.
    GdiFlush();
  }
}

void WindowPresenter::Repaint(HDC dc, const RECT& area) {
  const TRect r{area.left, area.top, area.right, area.bottom};
  Convert(r);
  std::lock_guard<std::mutex> dibHold(dibLock_);
  BitBlt(dc, r.Left, r.Top, r.Width(), r.Height(), memory_, r.Left, r.Top, SRCCOPY);
}

}  // namespace pavonix
