#include "engine/x11/x11_errors.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace pavonix::x11 {
namespace {

// Error handlers run on the thread whose connection read the error, under that
// connection's lock; this lock is taken inside it and never around an X call.
std::mutex gCountLock;
std::unordered_map<_XDisplay*, uint64_t>& Counts() {
  static auto* counts = new std::unordered_map<_XDisplay*, uint64_t>;  // never destroyed: used up to _exit
  return *counts;
}

std::atomic<void (*)(int)> gConnectionLostEnd{nullptr};

int OnError(Display* display, XErrorEvent*) {
  x11_errors_detail::CountError(display);
  return 0;
}

int OnIOError(Display*) {
  // Other threads may be using their own connections; nothing may run destructors.
  static const char message[] = "pavonix: the connection to the X server was lost\n";
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, message, std::strlen(message));
  if (void (*end)(int) = gConnectionLostEnd.load(); end != nullptr) end(1);
  _exit(1);
}

}  // namespace

namespace x11_errors_detail {
void CountError(_XDisplay* display) {
  std::lock_guard<std::mutex> hold(gCountLock);
  ++Counts()[display];
}
}  // namespace x11_errors_detail

void InstallXErrorHandlers() {
  XInitThreads();
  XSetErrorHandler(OnError);
  XSetIOErrorHandler(OnIOError);
}

uint64_t XErrorCount(_XDisplay* display) {
  std::lock_guard<std::mutex> hold(gCountLock);
  const auto it = Counts().find(display);
  return it == Counts().end() ? 0 : it->second;
}

void SetConnectionLostEnd(void (*end)(int code)) { gConnectionLostEnd.store(end); }

}  // namespace pavonix::x11
