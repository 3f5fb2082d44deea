#include "engine/x11/x11_errors.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace pavonix::x11 {
namespace {

std::atomic<uint64_t> gErrors{0};

int OnError(Display*, XErrorEvent*) {
  ++gErrors;
  return 0;
}

int OnIOError(Display*) {
  // Other threads may be using their own connections; nothing may run destructors.
  static const char message[] = "pavonix: the connection to the X server was lost\n";
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, message, std::strlen(message));
  _exit(1);
}

}  // namespace

void InstallXErrorHandlers() {
  XInitThreads();
  XSetErrorHandler(OnError);
  XSetIOErrorHandler(OnIOError);
}

uint64_t XErrorCount() {
  return gErrors.load();
}

}  // namespace pavonix::x11
