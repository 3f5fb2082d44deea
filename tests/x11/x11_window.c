/* A plain window for the X11 end-to-end test, as a host (a preview pane) makes
 * one for a module: x11_window WIDTH HEIGHT maps a black window of that size at
 * (50, 50), prints its id in hexadecimal and lives until it is killed. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: x11_window WIDTH HEIGHT\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "x11_window: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes = {0};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.override_redirect = True;
  const Window window = XCreateWindow(display, RootWindow(display, screen), 50, 50, (unsigned)atoi(argv[1]),
                                      (unsigned)atoi(argv[2]), 0, CopyFromParent, InputOutput, CopyFromParent,
                                      CWBackPixel | CWOverrideRedirect, &attributes);
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  XEvent event;
  do XNextEvent(display, &event); while (event.type != MapNotify);
  printf("0x%lx\n", (unsigned long)window);
  fflush(stdout);
  for (;;) pause();
}
