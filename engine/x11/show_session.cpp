#include "engine/x11/show_session.h"

namespace pavonix::x11 {

ShowSession::ShowSession(SessionSetup setup) : setup_(std::move(setup)) {}

ShowSession::~ShowSession() { Stop(); }

void ShowSession::Start(int32_t width, int32_t height, bool fit) {
  if (started_ || stopping_) return;
  started_ = true;
  fit_ = fit ? 1 : 0;
  Launch(width, height);
}

void ShowSession::Resize(int32_t width, int32_t height, bool fit) {
  if (!started_ || stopping_) return;
  fit_ = fit ? 1 : 0;
  if (width == width_ && height == height_) return;
  // The thread goes before the canvas and the presenter it uses.
  thread_.reset();
  presenter_.reset();
  canvas_.reset();
  Launch(width, height);
}

void ShowSession::Launch(int32_t width, int32_t height) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  canvas_ = std::make_unique<Canvas>(width_, height_);
  presenter_ = setup_.makePresenter ? setup_.makePresenter(*canvas_) : nullptr;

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
  thread_ = SlideThread::StartShow(environment);
}

void ShowSession::Repaint(const TRect& area) {
  if (presenter_ && !stopping_) presenter_->Repaint(area);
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
