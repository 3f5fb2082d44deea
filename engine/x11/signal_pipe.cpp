#include "engine/x11/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>

namespace pavonix::x11 {
namespace {

std::atomic<int> gWriteEnd{-1};

void OnSignal(int signal) {
  const int saved = errno;
  const int fd = gWriteEnd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal for the loop; nothing is lost.
    [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

SignalPipe::SignalPipe(std::initializer_list<int> signals) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make a pipe for signals");
  read_ = fds[0];
  write_ = fds[1];
  gWriteEnd.store(write_);
  for (const int signal : signals) {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Other threads' system calls go on; the loop learns of the signal from the pipe.
    action.sa_flags = SA_RESTART;
    struct sigaction old {};
    if (sigaction(signal, &action, &old) == 0) previous_.emplace_back(signal, old);
  }
}

SignalPipe::~SignalPipe() {
  for (const auto& [signal, old] : previous_) sigaction(signal, &old, nullptr);
  gWriteEnd.store(-1);
  close(read_);
  close(write_);
}

int SignalPipe::Take() {
  unsigned char byte = 0;
  return read(read_, &byte, 1) == 1 ? byte : 0;
}

}  // namespace pavonix::x11
