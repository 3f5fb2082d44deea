/* A window destroyed at the worst moment, for the module's start-up test.
 *
 * Preloaded into pavonix (LD_PRELOAD), it wraps XGetWindowAttributes: right
 * after the first call that finds the window PAVONIX_TEST_DESTROY_WINDOW names,
 * it destroys that window over a connection of its own and waits until the server
 * has done so.  The module has then seen the window, and it is gone before the
 * module's next request: a module that asks for the window's events only after
 * looking at it never hears of its end. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <stdlib.h>

Status XGetWindowAttributes(Display* display, Window window, XWindowAttributes* attributes) {
  static Status (*real)(Display*, Window, XWindowAttributes*) = NULL;
  static int done = 0;
  if (real == NULL) real = (Status(*)(Display*, Window, XWindowAttributes*))dlsym(RTLD_NEXT, "XGetWindowAttributes");
  const Status found = real(display, window, attributes);
  const char* target = getenv("PAVONIX_TEST_DESTROY_WINDOW");
  if (found && !done && target != NULL && window == (Window)strtoul(target, NULL, 0)) {
    done = 1;
    Display* other = XOpenDisplay(DisplayString(display));
    if (other != NULL) {
      XDestroyWindow(other, window);
      XSync(other, False);
      XCloseDisplay(other);
    }
  }
  return found;
}
