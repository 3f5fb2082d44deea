// One show on one X window: the canvas at the window's size, the presenter that
// puts the canvas on the window, and the slide thread that draws on it.
//
// The slide thread, the effects and the canvas are the ones the Windows engine
// uses; only the presenter knows X.  A session may also show its slides on
// further monitors in step (mirrors, each with a canvas and a presenter of its
// own), or show nothing but black.  When the window changes its size, the show
// moves to a canvas of the new size and keeps its place: the old thread is
// stopped and waited for first (so it never draws into a canvas that has gone),
// and the new one draws the slide that was on the screen at once, whole, then
// goes on with the slides and effects that were to come (SlidePlace).  The
// presenter stays; it only puts the new canvas on the same window.
//
// Threads: everything here runs on the main loop's thread; the slide thread calls
// only the presenter.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/graphics/canvas.h"
#include "engine/package/mpf_format.h"
#include "engine/show/full_screen.h"
#include "engine/transitions/random.h"
#include "engine/transitions/frame_log.h"
#include "engine/transitions/slide_clock.h"
#include "engine/transitions/slide_source.h"
#include "engine/transitions/slide_thread.h"

namespace pavonix::x11 {

// The window the show draws on has gone (its host destroyed it): the show ends
// as it does on DestroyNotify, quietly.
class WindowGone : public std::runtime_error {
 public:
  WindowGone() : std::runtime_error("the window has gone") {}
};

// A presenter that can also put back part of the window from the canvas (after
// an Expose), on the main loop's thread while the slide thread presents.
class SurfacePresenter : public Presenter {
 public:
  virtual void Repaint(const TRect& area) = 0;
  // Shows canvas from now on, in place of the one before (the window has another
  // size); called while no slide thread runs.  Throws WindowGone, and then
  // keeps the canvas it had.
  virtual void Retarget(Canvas& canvas) = 0;
};

// A further monitor that shows the session's slides in step (`same` mode): a
// canvas of its size, with the slides fitted to it, and a presenter of its own.
struct MirrorSetup {
  int32_t width = 0;
  int32_t height = 0;
  int32_t monitor = 0;
  // Its frame log; absent: none.
  FrameLog* frameLog = nullptr;
  // May throw WindowGone.
  std::function<std::unique_ptr<SurfacePresenter>(Canvas&)> makePresenter;
};

struct SessionSetup {
  // The process's in-memory package header; it outlives the session.
  const PackageHeader* header = nullptr;
  // Replaces the bitmap with slide n, or throws; runs on the slide thread.
  std::function<void(Bitmap&, int32_t)> loadSlide;
  // The presenter, made for the first canvas (every canvas outlives its use by
  // the presenter).  May throw WindowGone.
  std::function<std::unique_ptr<SurfacePresenter>(Canvas&)> makePresenter;
  // Run on each slide thread before its first pass.  May be absent.
  std::function<void()> threadStart;
  // For tests, and the beat of a show in step with other processes (lockstep.h);
  // absent: the real clock and a generator seeded from the clock.
  SlideClock* clock = nullptr;
  RandomSource* random = nullptr;
  // Where the slides come from when the show has several monitors or continues
  // where the last one stopped; absent: the thread chooses them itself.
  SlideSource* slides = nullptr;
  // The monitor the session shows on (0 the primary): for the slide source and
  // the frame log.
  int32_t monitor = 0;
  // The pause after the first slide, when not negative (StaggeredFirstPauseMs).
  int32_t firstPauseMs = -1;
  // The frame log; absent: the file PAVONIX_FRAME_LOG names, if any.
  FrameLog* frameLog = nullptr;
  // Further monitors in step with this one.
  std::vector<MirrorSetup> mirrors;
  // The window shows black and nothing else: no slide thread runs (a monitor
  // other than the primary, in a show on the primary alone).
  bool blank = false;
};

class ShowSession {
 public:
  explicit ShowSession(SessionSetup setup);
  ~ShowSession();
  ShowSession(const ShowSession&) = delete;
  ShowSession& operator=(const ShowSession&) = delete;

  // Starts the slide thread on a new black canvas of width x height; fit: the
  // slides are fitted into it (placement.h).  Nothing once started or stopped.
  // False when the window has gone: the show is then stopped.
  bool Start(int32_t width, int32_t height, bool fit);
  // The window's new size: a show of another size moves to a new canvas, where
  // it takes up its place.  Nothing before Start or after a stop.  False when the
  // window has gone: the show is then stopped.
  bool Resize(int32_t width, int32_t height, bool fit);
  // Puts area back on the window from the canvas.
  void Repaint(const TRect& area);
  // The same for mirror i's window.
  void RepaintMirror(size_t i, const TRect& area);
  void IncludeRect(const TRect& r);
  // Asks the thread to stop and returns at once.
  void Terminate();
  // Asks the thread to stop and waits for it: afterwards nothing draws.
  void Stop();

  bool Started() const { return started_; }
  bool Stopping() const { return stopping_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // The canvas of the running show (tests read it under its lock).
  Canvas* CurrentCanvas() { return canvas_.get(); }

 private:
  void Launch(const SlidePlace* resumeAt);

  SessionSetup setup_;
  std::unique_ptr<Canvas> canvas_;
  std::unique_ptr<SurfacePresenter> presenter_;
  std::unique_ptr<SlideThread> thread_;
  struct Mirror {
    std::unique_ptr<Canvas> canvas;
    std::unique_ptr<SurfacePresenter> presenter;
  };
  std::vector<Mirror> mirrors_;
  std::atomic<int32_t> fit_{0};
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool started_ = false;
  bool stopping_ = false;
};

// The running show as TfrmFullScreen holds it: its terminate request reaches the
// session, and destroying it waits for the thread.
class SessionThread final : public ShowThread {
 public:
  explicit SessionThread(ShowSession& session) : session_(session) {}
  ~SessionThread() override { session_.Stop(); }
  void Terminate() override { session_.Terminate(); }
  void IncludeRect(const TRect& r) override { session_.IncludeRect(r); }

 private:
  ShowSession& session_;
};

}  // namespace pavonix::x11
