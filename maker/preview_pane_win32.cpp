/*
 * Shows the preview pane either as an effect loop stepped by a window timer on the window's thread
 * or as a slide thread playing the whole show, both drawing onto a canvas of the pane's size that
 * a presenter copies to the window. Place, PlayEffect, PlayShow and Stop each first reset the
 * slide thread and stop the timer before touching the loop or the canvas, so only one of the two
 * is drawing at a time. MakeSurface rebuilds the canvas and presenter at the client size. Paint
 * repaints from the presenter and, with no pictures and no show, writes a hint over it.
 */
#include "maker/preview_pane_win32.h"

#include <mutex>

#include "maker/maker_ids.h"
#include "maker/picture_reading.h"

namespace pavonix::maker {
namespace {

// The one timer; each tick stops it, and StepEffect starts it again with the loop's next wait, so
// it fires once per frame.
constexpr UINT_PTR kStepTimer = 1;

}  // namespace

PreviewPane::PreviewPane(HWND parent, int controlId, const RECT& r) {
  ClassSpec windowClass;
  windowClass.name = maker_ids::kPreviewClass;
  windowClass.background = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  CreateSpec spec;
  spec.style = WS_CHILD | WS_VISIBLE | WS_BORDER;
  spec.parent = parent;
  spec.x = r.left;
  spec.y = r.top;
  spec.width = r.right - r.left;
  spec.height = r.bottom - r.top;
  Create(windowClass, spec);
  SetWindowLongPtrA(Handle(), GWLP_ID, controlId);
  // The canvas and presenter exist from construction on, which PlayEffect and Paint rely on when
  // they use them unchecked.
  MakeSurface();
}

PreviewPane::~PreviewPane() {
  // The thread ends before the canvas and the presenter it draws on.
  thread_.reset();
}

void PreviewPane::MakeSurface() {
  RECT client{};
  GetClientRect(Handle(), &client);
  // Clamped to 1 so that a pane squeezed to no size still gets a 1x1 canvas.
  width_ = std::max<int32_t>(client.right, 1);
  height_ = std::max<int32_t>(client.bottom, 1);
  // The presenter holds the canvas it was made with, so it goes before that canvas is replaced.
  presenter_.reset();
  canvas_ = std::make_unique<Canvas>(width_, height_);
  presenter_ = std::make_unique<WindowPresenter>(Handle(), *canvas_);
}

void PreviewPane::Place(const RECT& r) {
  // The thread and the loop draw on the current canvas, so both end before MakeSurface replaces
  // it; a running show is not restarted here.
  thread_.reset();
  StopTimer(kStepTimer);
  loop_.reset();
  SetWindowPos(Handle(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  MakeSurface();
  PlayEffect(effect_);
}

void PreviewPane::SetPictures(const Bitmap& from, const Bitmap& to, bool havePictures) {
  from_ = from;
  to_ = to;
  havePictures_ = havePictures;
  // While a show runs, the new pictures only wait in from_ and to_ for the next PlayEffect or
  // Stop.
  if (!thread_) PlayEffect(effect_);
}

void PreviewPane::PlayEffect(int32_t effect) {
  thread_.reset();
  StopTimer(kStepTimer);
  effect_ = effect;
  loop_.reset();
  {
    // Cleared with a default Color under the canvas's lock, so effect 0 or no pictures leave the
    // pane blank.
    std::lock_guard lock(canvas_->Lock());
    canvas_->Pixels().Fill(Color{});
  }
  // Without a loop StepEffect returns at once and the timer stays off.
  if (effect > 0 && havePictures_) {
    loop_ = std::make_unique<EffectLoop>(effect, from_, to_, width_, height_);
    // The first frame is drawn now; the rest come from WM_TIMER.
    StepEffect();
  }
  InvalidateRect(Handle(), nullptr, FALSE);
}

void PreviewPane::StepEffect() {
  if (!loop_) return;
  // Step draws the next frame into the canvas and gives the wait before the following one, which
  // becomes the timer's period.
  const int32_t wait = loop_->Step(*canvas_);
  {
    // Painted straight through a window DC so each frame appears without waiting for WM_PAINT;
    // without a DC only this frame's display is skipped.
    ui::WindowDC dc(Handle());
    if (dc) presenter_->Repaint(dc.Get(), RECT{0, 0, width_, height_});
  }
  StartTimer(kStepTimer, static_cast<UINT>(wait));
}

void PreviewPane::PlayShow(FileAccess& files, ShowSource source) {
  thread_.reset();
  StopTimer(kStepTimer);
  loop_.reset();
  show_ = std::move(source);
  // The header's count is 16 bits, so at most 65535 paths are counted.
  show_.header.SetImageCount(static_cast<uint16_t>(std::min<size_t>(show_.paths.size(), 65535)));
  {
    std::lock_guard lock(canvas_->Lock());
    canvas_->Pixels().Fill(Color{});
  }
  SlideThreadEnvironment environment;
  environment.canvas = canvas_.get();
  environment.targetRect = TRect{0, 0, width_, height_};
  environment.header = &show_.header;
  const PictureSize box{width_, height_};
  // Runs on the slide thread with files held by reference, so files must outlive the show; a
  // partners list shorter than paths gives those slides an empty partner.
  environment.loadSlide = [this, &files, box](Bitmap& picture, int32_t index) {
    const size_t i = static_cast<size_t>(index);
    picture = SlideForPreview(files, show_.paths.at(i), i < show_.partners.size() ? show_.partners[i] : std::string(), box,
                              show_.slides);
  };
  // The pictures are fitted to the pane, as the preview of the system's
  // settings fits them.
  environment.fitToRect = [] { return 1; };
  environment.presenter = presenter_.get();
  // ShowRunning reports this thread until Stop, Place, PlayEffect or another PlayShow resets it.
  thread_ = SlideThread::StartShow(environment);
  InvalidateRect(Handle(), nullptr, FALSE);
}

void PreviewPane::Stop() {
  thread_.reset();
  StopTimer(kStepTimer);
  // After a show the effect starts over from a cleared canvas.
  PlayEffect(effect_);
}

void PreviewPane::Paint() {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(Handle(), &ps);
  if (dc != nullptr) {
    presenter_->Repaint(dc, ps.rcPaint);
    // The presenter's picture is drawn first, so the hint lies on top of it.
    if (!havePictures_ && !thread_) {
      // A word instead of a black box.
      RECT client{};
      GetClientRect(Handle(), &client);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(160, 160, 160));
      // The font from WM_SETFONT when one was given, otherwise the stock GUI font; the old object
      // is put back before EndPaint.
      const HGDIOBJ old = SelectObject(dc, font_ != nullptr ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
      DrawTextA(dc, "Add pictures to see the effects on them", -1, &client,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, old);
    }
  }
  EndPaint(Handle(), &ps);
}

LRESULT PreviewPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Claiming the erase keeps the class's black brush from flashing between frames; Paint
      // covers the whole area.
      return 1;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_TIMER:
      if (wParam == kStepTimer) {
        // Stopped first so each tick runs exactly one frame.
        StopTimer(kStepTimer);
        StepEffect();
      }
      return 0;
    case WM_DESTROY:
      // The show thread ends with the window, before the handle it presents to is gone.
      thread_.reset();
      return 0;
    // The pane's own font, as a control's: the window's layout sets it at every DPI.
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      // A nonzero low word asks for a redraw in the new font.
      if (LOWORD(lParam) != 0) InvalidateRect(Handle(), nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    default:
      return DefaultProc(message, wParam, lParam);
  }
}

}  // namespace pavonix::maker
