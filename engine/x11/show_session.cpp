#include "engine/x11/show_session.h"

#include <algorithm>

namespace pavonix::x11 {

ShowSession::ShowSession(SessionSetup setup) : setup_(std::move(setup)) {}

ShowSession::~ShowSession() { Stop(); }

bool ShowSession::Start(int32_t width, int32_t height, bool fit) {
  if (started_ || stopping_) return true;
  started_ = true;
  fit_ = fit ? 1 : 0;
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  canvas_ = std::make_unique<Canvas>(width_, height_);
  try {
    presenter_ = setup_.makePresenter ? setup_.makePresenter(*canvas_) : nullptr;
    if (!setup_.blank) {
      for (const MirrorSetup& m : setup_.mirrors) {
        Mirror& mirror = mirrors_.emplace_back();
        mirror.canvas = std::make_unique<Canvas>(std::max(m.width, 0), std::max(m.height, 0));
        mirror.presenter = m.makePresenter ? m.makePresenter(*mirror.canvas) : nullptr;
      }
    }
  } catch (const WindowGone&) {
    stopping_ = true;
    return false;
  }
  Launch(nullptr);
  return true;
}

bool ShowSession::Resize(int32_t width, int32_t height, bool fit) {
  if (!started_ || stopping_) return true;
  fit_ = fit ? 1 : 0;
  width = width > 0 ? width : 0;
  height = height > 0 ? height : 0;
  if (width == width_ && height == height_) return true;
  // The thread ends before the canvas and the presenter it uses change; where it
  // stood goes to the next one.
  SlidePlace place;
  if (thread_) {
    thread_->Join();
    place = thread_->Show().Place();
    thread_.reset();
  }
  auto canvas = std::make_unique<Canvas>(width, height);
  if (presenter_) {
    try {
      presenter_->Retarget(*canvas);
    } catch (const WindowGone&) {
      stopping_ = true;
      return false;
    }
  }
  canvas_ = std::move(canvas);
  width_ = width;
  height_ = height;
  Launch(&place);
  return true;
}

void ShowSession::Launch(const SlidePlace* resumeAt) {
  if (setup_.blank) {
    // The canvas is black: shown once, and again on every Expose.
    if (presenter_ && width_ > 0 && height_ > 0) presenter_->Present(TRect{0, 0, width_, height_});
    return;
  }
  SlideThreadEnvironment environment;
  // A window without area has nothing to draw on: the thread ends at once.
  environment.canvas = width_ > 0 && height_ > 0 ? canvas_.get() : nullptr;
  environment.targetRect = TRect{0, 0, width_, height_};
  environment.header = setup_.header;
  environment.loadSlide = setup_.loadSlide;
  environment.fitToRect = [this] { return fit_.load(); };
  environment.random = setup_.random;
  environment.presenter = presenter_.get();
  environment.raisePriority = setup_.threadStart;
  environment.clock = setup_.clock;
  environment.resumeAt = resumeAt;
  environment.slides = setup_.slides;
  environment.monitor = setup_.monitor;
  // A show taken up on a new canvas has had its first pause.
  environment.firstPauseMs = resumeAt != nullptr ? -1 : setup_.firstPauseMs;
  environment.frameLog = setup_.frameLog;
  for (size_t i = 0; i < mirrors_.size() && i < setup_.mirrors.size(); ++i) {
    Canvas* canvas = mirrors_[i].canvas.get();
    if (canvas->Pixels().Width() <= 0 || canvas->Pixels().Height() <= 0) continue;
    environment.mirrors.push_back(
        {canvas, mirrors_[i].presenter.get(), true, setup_.mirrors[i].frameLog, setup_.mirrors[i].monitor});
  }
  thread_ = SlideThread::StartShow(environment);
}

void ShowSession::Repaint(const TRect& area) {
  if (presenter_ && !stopping_) presenter_->Repaint(area);
}

void ShowSession::RepaintMirror(size_t i, const TRect& area) {
  if (i < mirrors_.size() && mirrors_[i].presenter && !stopping_) mirrors_[i].presenter->Repaint(area);
}

void ShowSession::IncludeRect(const TRect& r) {
  if (thread_) thread_->IncludeRect(r);
}

void ShowSession::Terminate() {
  stopping_ = true;
  if (thread_) thread_->Terminate();
}

void ShowSession::Stop() {
  Terminate();
  // Destroying the holder waits for the thread; the presenter and the canvas
  // are kept, so that a window that is still there keeps its last frame.
  thread_.reset();
}

}  // namespace pavonix::x11
