#include "engine/x11/screen_windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace pavonix::x11 {
namespace {

// The visual for windows of our own: the screen's default where it shows colours
// as they are (TrueColor), else a TrueColor visual of the best depth the screen
// has; null to keep the default (a server without any: its colormap is read).
Visual* OwnWindowVisual(Display* display, int screen, int& depth) {
  Visual* standard = DefaultVisual(display, screen);
  depth = DefaultDepth(display, screen);
  if (standard->c_class == TrueColor) return nullptr;
  for (const int candidate : {depth, 24, 30, 32, 16}) {
    XVisualInfo info{};
    if (XMatchVisualInfo(display, screen, candidate, TrueColor, &info)) {
      depth = candidate;
      return info.visual;
    }
  }
  return nullptr;
}

}  // namespace

ScreenWindows MakeScreenWindows(Display* display, const std::vector<TRect>& monitors) {
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.override_redirect = True;
  attributes.event_mask = KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ExposureMask |
                          StructureNotifyMask;
  unsigned long valueMask = CWBackPixel | CWOverrideRedirect | CWEventMask;
  int depth = 0;
  Visual* visual = OwnWindowVisual(display, screen, depth);
  if (visual != nullptr) {
    // Another visual than the root's needs a colormap and a border of its own.
    attributes.colormap = XCreateColormap(display, root, visual, AllocNone);
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    valueMask |= CWColormap | CWBorderPixel;
  }
  const int windowDepth = visual != nullptr ? depth : CopyFromParent;
  Visual* windowVisual = visual != nullptr ? visual : CopyFromParent;

  ScreenWindows windows;
  windows.outer = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(DisplayWidth(display, screen)),
                                static_cast<unsigned>(DisplayHeight(display, screen)), 0, windowDepth, InputOutput,
                                windowVisual, valueMask, &attributes);
  XStoreName(display, windows.outer, "pavonix");
  XClassHint hint{const_cast<char*>("pavonix"), const_cast<char*>("Pavonix")};
  XSetClassHint(display, windows.outer, &hint);

  // The monitors' windows only learn of their exposure; their input goes up to
  // the outer window.
  attributes.override_redirect = False;
  attributes.event_mask = ExposureMask;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const TRect& m = monitors[i];
    const Window window =
        XCreateWindow(display, windows.outer, m.Left, m.Top, static_cast<unsigned>(m.Width()),
                      static_cast<unsigned>(m.Height()), 0, windowDepth, InputOutput, windowVisual, valueMask, &attributes);
    const std::string name = "pavonix monitor " + std::to_string(i);
    XStoreName(display, window, name.c_str());
    windows.monitors.push_back(window);
  }
  XMapSubwindows(display, windows.outer);
  XMapRaised(display, windows.outer);
  // Wait until it is shown before taking the keyboard.
  XEvent event{};
  XWindowEvent(display, windows.outer, StructureNotifyMask, &event);
  while (event.type != MapNotify) XWindowEvent(display, windows.outer, StructureNotifyMask, &event);
  XSetInputFocus(display, windows.outer, RevertToParent, CurrentTime);
  XGrabKeyboard(display, windows.outer, True, GrabModeAsync, GrabModeAsync, CurrentTime);
  return windows;
}

void DestroyScreenWindows(Display* display, const ScreenWindows& windows) {
  if (windows.outer == 0) return;
  XUngrabKeyboard(display, CurrentTime);
  XDestroyWindow(display, windows.outer);
}

}  // namespace pavonix::x11
