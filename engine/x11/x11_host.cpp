/*
 * Hosts the show on X windows. Each HostSurface pairs a window with the ShowSession that draws on
 * it, and X11Host routes resizes, exposes and the slide thread's start to those sessions. A window
 * that has vanished ends the show once, through a task posted to the main loop. SessionsThread
 * passes the thread's requests on to every session.
 */
#include "engine/x11/x11_host.h"

#include <poll.h>

#include "engine/x11/placement.h"
#include "engine/x11/x11_screen.h"

// Xlib defines None, Status and the like as macros: it comes after our headers.
#include <X11/Xlib.h>

namespace pavonix::x11 {

X11Host::X11Host(Display* display, std::vector<HostSurface> surfaces, unsigned long cursorWindow, bool ownWindows,
                 MainLoop& loop, SignalPipe& signals, std::function<void()> ending)
    : display_(display),
      surfaces_(std::move(surfaces)),
      cursorWindow_(cursorWindow),
      ownWindows_(ownWindows),
      loop_(loop),
      signals_(signals),
      ending_(std::move(ending)) {}

X11Host::~X11Host() {
  if (blankCursor_ != 0) XFreeCursor(display_, blankCursor_);
}

// The viewer's own windows cover their monitors exactly, so they are never fitted. A foreign
// window is judged by FitsSlides against the screen's monitors and the whole screen.
std::optional<bool> X11Host::Fits(const HostSurface& surface) const {
  const WindowPlace place = PlaceOf(display_, surface.window);
  if (!place.ok) return std::nullopt;
  if (surface.fitAlways) return true;
  if (ownWindows_) return false;
  const int screen = DefaultScreen(display_);
  return FitsSlides(place.rect, ScreenMonitors(display_, screen),
                    TRect{0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)});
}

// Only the first surface is resized, since a host's window is then the only surface.
void X11Host::Resize(int32_t width, int32_t height) {
  if (surfaces_.empty()) return;
  const HostSurface& surface = surfaces_.front();
  const std::optional<bool> fit = Fits(surface);
  if (!fit || !surface.session->Resize(width, height, *fit)) WindowHasGone();
}

void X11Host::Repaint(unsigned long window, const TRect& area) {
  for (const HostSurface& surface : surfaces_) {
    if (surface.window == window) surface.session->Repaint(area);
    for (size_t i = 0; i < surface.mirrorWindows.size(); ++i) {
      if (surface.mirrorWindows[i] == window) surface.session->RepaintMirror(i, area);
    }
  }
}

void X11Host::WindowHasGone() {
  // Several failures may report the same loss; only the first one posts the end.
  if (gone_) return;
  gone_ = true;
  // Posted, not called, so the end runs after the current event handling returns. endShow_ is read
  // only then, so it may be set after this call.
  loop_.Post([this] {
    if (endShow_) endShow_();
  });
}

void X11Host::ShowCursor(bool show) {
  if (cursorWindow_ == 0) return;
  if (show) {
    XUndefineCursor(display_, cursorWindow_);
    return;
  }
  // One zero bit serves as both the image and the mask, so the cursor draws nothing. It is made
  // once and kept until the destructor.
  if (blankCursor_ == 0) {
    static const char empty[1] = {0};
    const Pixmap bits = XCreateBitmapFromData(display_, cursorWindow_, empty, 1, 1);
    XColor black{};
    blankCursor_ = XCreatePixmapCursor(display_, bits, bits, &black, &black, 0, 0);
    XFreePixmap(display_, bits);
  }
  XDefineCursor(display_, cursorWindow_, blankCursor_);
}

void X11Host::Sleep(int32_t ms) {
  pollfd fd{signals_.Fd(), POLLIN, 0};
  // Returns at the timeout or as soon as the signal pipe is readable. The signal is not taken, so
  // the loop still sees it.
  poll(&fd, 1, ms);
}

std::unique_ptr<ShowThread> X11Host::StartSlideThread() {
  std::vector<ShowSession*> sessions;
  for (const HostSurface& surface : surfaces_) {
    XWindowAttributes attributes{};
    const std::optional<bool> fit = Fits(surface);
    if (!fit || !XGetWindowAttributes(display_, surface.window, &attributes) ||
        !surface.session->Start(attributes.width, attributes.height, *fit)) {
      WindowHasGone();
    }
    // A surface whose start failed still joins the thread, so it too is terminated and stopped
    // with the others.
    sessions.push_back(surface.session);
  }
  return std::make_unique<SessionsThread>(std::move(sessions));
}

void X11Host::CloseWindow() {
  // ending_ runs before the loop is told to quit.
  ending_();
  loop_.Quit(0);
}

SessionsThread::~SessionsThread() {
  // Every thread is told first, then each is waited for: they end together.
  Terminate();
  for (ShowSession* session : sessions_) session->Stop();
}

void SessionsThread::Terminate() {
  for (ShowSession* session : sessions_) session->Terminate();
}

void SessionsThread::IncludeRect(const TRect& r) {
  for (ShowSession* session : sessions_) session->IncludeRect(r);
}

}  // namespace pavonix::x11
