/* Helpers for the X11 end-to-end tests.
 *
 * x11_window [--at X Y] WIDTH HEIGHT [VISUAL]
 *   A plain window, as a host (a preview pane) makes one for a module: maps a
 *   black window of that size at (50, 50), or at (X, Y) (a window over one
 *   monitor, as XScreenSaver makes for each), prints its id in hexadecimal, then
 *   follows the commands on its standard input, one a line, answering each with
 *   "done" (at the end of the input it lives on until it is killed):
 *     size W H            resize it and wait until the server has done so
 *     storm N W H         N resizes in one go, to sizes around W x H, the last to W x H
 *     resize-destroy W H  resize it and destroy it in one go
 *     destroy             destroy it
 *   VISUAL: default (the screen's), argb (a 32-bit visual with alpha), or
 *   direct-inverted (a DirectColor visual whose colormap ramps run from white to
 *   black, so that a pixel value v shows as 255 - v).
 *
 * x11_window --cursor
 *   Prints the size of the cursor the pointer shows now and how many of its
 *   pixels can be seen (not wholly transparent): 0 for a hidden cursor.
 *
 * x11_window --grab WINDOW FILE
 *   Writes what WINDOW (an id, or "root") shows to FILE as a binary PPM: its
 *   pixels read back and turned into colours through its visual and, for a
 *   DirectColor visual, its colormap.  Prints how many pixels have spare bits
 *   (the alpha of a 32-bit visual) that are not all set.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int shift_of(unsigned long mask) {
  int s = 0;
  if (mask == 0) return 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

static int bits_of(unsigned long mask) {
  int b = 0;
  mask >>= shift_of(mask);
  while (mask & 1) {
    mask >>= 1;
    ++b;
  }
  return b;
}

/* A channel value of bits bits as 8 bits: the top bits, repeated when narrower. */
static unsigned to8(unsigned long v, int bits) {
  if (bits >= 8) return (unsigned)(v >> (bits - 8));
  unsigned out = 0;
  int filled = 0;
  while (filled < 8) {
    out = (out << bits) | (unsigned)v;
    filled += bits;
  }
  return out >> (filled - 8);
}

static int grab(Display* display, const char* which, const char* file) {
  Window window = strcmp(which, "root") == 0 ? DefaultRootWindow(display) : (Window)strtoul(which, NULL, 0);
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a)) {
    fprintf(stderr, "x11_window: no window %s\n", which);
    return 1;
  }
  XImage* image = XGetImage(display, window, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
  if (image == NULL) {
    fprintf(stderr, "x11_window: cannot read window %s\n", which);
    return 1;
  }
  const Visual* v = a.visual;
  const unsigned long masks[3] = {v->red_mask, v->green_mask, v->blue_mask};
  const unsigned long colours = masks[0] | masks[1] | masks[2];
  const unsigned long all = a.depth >= 32 ? 0xFFFFFFFFul : (1ul << a.depth) - 1;
  const unsigned long spare = all & ~colours;
  /* DirectColor: each channel's entries of the colormap, as 8 bits. */
  unsigned char* ramps[3] = {NULL, NULL, NULL};
  if (v->class == DirectColor) {
    for (int c = 0; c < 3; ++c) {
      const int n = 1 << bits_of(masks[c]);
      XColor* q = calloc((size_t)n, sizeof *q);
      ramps[c] = calloc((size_t)n, 1);
      for (int i = 0; i < n; ++i) q[i].pixel = (unsigned long)i << shift_of(masks[c]);
      XQueryColors(display, a.colormap, q, n);
      for (int i = 0; i < n; ++i) {
        const unsigned short part = c == 0 ? q[i].red : c == 1 ? q[i].green : q[i].blue;
        ramps[c][i] = (unsigned char)(part >> 8);
      }
      free(q);
    }
  }
  FILE* out = fopen(file, "wb");
  if (out == NULL) {
    fprintf(stderr, "x11_window: cannot write %s\n", file);
    return 1;
  }
  fprintf(out, "P6\n%d %d\n255\n", a.width, a.height);
  long notOpaque = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      if (spare != 0 && (p & spare) != spare) ++notOpaque;
      unsigned char rgb[3];
      for (int c = 0; c < 3; ++c) {
        const unsigned long part = (p & masks[c]) >> shift_of(masks[c]);
        rgb[c] = ramps[c] != NULL ? ramps[c][part] : (unsigned char)to8(part, bits_of(masks[c]));
      }
      fwrite(rgb, 1, 3, out);
    }
  }
  fclose(out);
  printf("%ld\n", notOpaque);
  XDestroyImage(image);
  for (int c = 0; c < 3; ++c) free(ramps[c]);
  return 0;
}

static int cursor(Display* display) {
  int eventBase = 0, errorBase = 0;
  if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
    fprintf(stderr, "x11_window: the server has no XFIXES\n");
    return 1;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == NULL) return 1;
  long visible = 0;
  for (long i = 0; i < (long)image->width * image->height; ++i) visible += (image->pixels[i] >> 24) != 0;
  printf("%ux%u %ld\n", image->width, image->height, visible);
  XFree(image);
  return 0;
}

static void wait_configured(Display* display, Window window, int w, int h) {
  XEvent event;
  for (;;) {
    XWindowEvent(display, window, StructureNotifyMask, &event);
    if (event.type == ConfigureNotify && event.xconfigure.width == w && event.xconfigure.height == h) return;
  }
}

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "x11_window: cannot open the display\n");
    return 1;
  }
  if ((argc == 4 && strcmp(argv[1], "--grab") == 0) || (argc == 2 && strcmp(argv[1], "--cursor") == 0)) {
    const int code = argc == 4 ? grab(display, argv[2], argv[3]) : cursor(display);
    XCloseDisplay(display);
    fflush(stdout);
    return code;
  }
  int x = 50, y = 50;
  if (argc >= 4 && strcmp(argv[1], "--at") == 0) {
    x = atoi(argv[2]);
    y = atoi(argv[3]);
    argv += 3;
    argc -= 3;
  }
  if (argc != 3 && argc != 4) {
    fprintf(stderr,
            "usage: x11_window [--at X Y] WIDTH HEIGHT [default|argb|direct-inverted] | --grab WINDOW FILE | --cursor\n");
    return 2;
  }
  const char* kind = argc == 4 ? argv[3] : "default";
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  XSetWindowAttributes attributes = {0};
  unsigned long valueMask = CWBackPixel | CWOverrideRedirect;
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.override_redirect = True;
  int depth = CopyFromParent;
  Visual* visual = CopyFromParent;
  if (strcmp(kind, "default") != 0) {
    XVisualInfo info;
    const int argb = strcmp(kind, "argb") == 0;
    if (!argb && strcmp(kind, "direct-inverted") != 0) {
      fprintf(stderr, "x11_window: unknown visual '%s'\n", kind);
      return 2;
    }
    if (!XMatchVisualInfo(display, screen, argb ? 32 : 24, argb ? TrueColor : DirectColor, &info)) {
      fprintf(stderr, "x11_window: the screen has no %s visual\n", kind);
      return 77;
    }
    depth = info.depth;
    visual = info.visual;
    attributes.colormap = XCreateColormap(display, root, visual, argb ? AllocNone : AllocAll);
    if (!argb) {
      /* Entry i of each ramp: 255 - i. */
      const int n = visual->map_entries;
      XColor* ramp = calloc((size_t)n, sizeof *ramp);
      for (int i = 0; i < n; ++i) {
        const unsigned short level = (unsigned short)((n - 1 - i) * 65535 / (n - 1));
        ramp[i].pixel = ((unsigned long)i << shift_of(visual->red_mask)) |
                        ((unsigned long)i << shift_of(visual->green_mask)) |
                        ((unsigned long)i << shift_of(visual->blue_mask));
        ramp[i].red = ramp[i].green = ramp[i].blue = level;
        ramp[i].flags = DoRed | DoGreen | DoBlue;
      }
      XStoreColors(display, attributes.colormap, ramp, n);
      free(ramp);
    }
    /* Black in this visual and colormap. */
    attributes.background_pixel = argb ? 0xFF000000ul : visual->red_mask | visual->green_mask | visual->blue_mask;
    attributes.border_pixel = 0;
    valueMask |= CWColormap | CWBorderPixel;
  }
  const Window window =
      XCreateWindow(display, root, x, y, (unsigned)atoi(argv[1]), (unsigned)atoi(argv[2]), 0, depth, InputOutput,
                    visual, valueMask, &attributes);
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  XEvent event;
  do XNextEvent(display, &event);
  while (event.type != MapNotify);
  printf("0x%lx\n", (unsigned long)window);
  fflush(stdout);

  char line[128];
  while (fgets(line, sizeof line, stdin) != NULL) {
    int n = 0, w = 0, h = 0;
    if (sscanf(line, "size %d %d", &w, &h) == 2) {
      XResizeWindow(display, window, (unsigned)w, (unsigned)h);
      wait_configured(display, window, w, h);
    } else if (sscanf(line, "storm %d %d %d", &n, &w, &h) == 3) {
      for (int i = n - 1; i >= 0; --i) XResizeWindow(display, window, (unsigned)(w + i % 7), (unsigned)(h + i % 5));
      XFlush(display);
      wait_configured(display, window, w, h);
    } else if (sscanf(line, "resize-destroy %d %d", &w, &h) == 2) {
      XResizeWindow(display, window, (unsigned)w, (unsigned)h);
      XDestroyWindow(display, window);
      XSync(display, False);
    } else if (strncmp(line, "destroy", 7) == 0) {
      XDestroyWindow(display, window);
      XSync(display, False);
    } else {
      fprintf(stderr, "x11_window: unknown command: %s", line);
      continue;
    }
    printf("done\n");
    fflush(stdout);
  }
  for (;;) pause();
}
