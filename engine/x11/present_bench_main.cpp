// How long the X11 presenter takes to put a whole frame on a window, through
// shared memory and through XPutImage, without pacing.  Not a test: run it by
// hand on the display to measure (x11_present_bench WIDTH HEIGHT [FRAMES]).
// Only the presenting is timed: the conversion into the shared image and the put.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/graphics/canvas.h"
#include "engine/x11/x11_errors.h"
#include "engine/x11/x11_presenter.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: x11_present_bench WIDTH HEIGHT [FRAMES]\n");
    return 2;
  }
  const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
  const int frames = argc > 3 ? std::atoi(argv[3]) : 60;
  pavonix::x11::InstallXErrorHandlers();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
  XMapWindow(display, window);
  XSync(display, False);
  pavonix::Canvas canvas(width, height);
  for (const bool shm : {true, false}) {
    pavonix::x11::X11Presenter::Options options;
    options.allowSharedMemory = shm;
    options.pace = false;
    pavonix::x11::X11Presenter presenter("", window, canvas, options);
    const pavonix::TRect all{0, 0, width, height};
    presenter.Present(all);
    double total = 0;
    for (int i = 0; i < frames; ++i) {
      {
        std::lock_guard<std::mutex> hold(canvas.Lock());
        canvas.Pixels().Fill(pavonix::Color{static_cast<uint8_t>(i), 40, 200});
      }
      const auto before = std::chrono::steady_clock::now();
      presenter.Present(all);
      total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
    }
    const double ms = total / frames;
    std::printf("%dx%d %s: %.2f ms a frame \n", width, height,
                presenter.UsesSharedMemory() ? "XShmPutImage" : "XPutImage", ms);
  }
  XCloseDisplay(display);
  return 0;
}
