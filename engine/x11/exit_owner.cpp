/*
 * Gives the process's end to whichever of the watch thread, Finish or EndNow first sets taken_, so
 * the last task runs once and every later caller backs off. Arm starts the watch, which sleeps in
 * poll on a pipe until the deadline. The destructor writes a byte to that pipe to wake the watch,
 * then joins it.
 */
#include "engine/x11/exit_owner.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace pavonix::x11 {

ExitOwner::ExitOwner(std::function<void()> lastTask, ExitFunction exitNow)
    : lastTask_(std::move(lastTask)), exitNow_(std::move(exitNow)) {
  int fds[2];
  // Nonblocking, so the destructor's one-byte write cannot block. Close-on-exec keeps both ends
  // out of any program the process executes.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make the exit watch's pipe");
  wakeRead_ = fds[0];
  wakeWrite_ = fds[1];
}

ExitOwner::~ExitOwner() {
  if (watch_.joinable()) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wakeWrite_, &byte, 1);
    watch_.join();
  }
  close(wakeRead_);
  close(wakeWrite_);
}

void ExitOwner::Arm(int32_t ms) {
  if (watch_.joinable() || taken_) return;
  watch_ = std::thread([this, ms] { Watch(ms); });
}

bool ExitOwner::Take() {
  bool expected = false;
  return taken_.compare_exchange_strong(expected, true);
}

void ExitOwner::Watch(int32_t ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // Rounded up, so 0.3 ms still left polls for 1 ms rather than looping on a timeout of 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd fd{wakeRead_, POLLIN, 0};
    // Woken: the owner's destructor, after the end was taken elsewhere.
    if (poll(&fd, 1, static_cast<int>(left)) > 0) return;
  }
  // Take fails when Finish or EndNow already owns the end; the watch then returns without calling
  // exitNow_.
  if (!Take()) return;
  try {
    if (lastTask_) lastTask_();
  } catch (...) {
  }
  exitNow_(0);
}

bool ExitOwner::Finish() {
  if (!Take()) return false;
  if (lastTask_) lastTask_();
  return true;
}

void ExitOwner::EndNow(int code) {
  if (!Take()) return;
  try {
    if (lastTask_) lastTask_();
  } catch (...) {
  }
  exitNow_(code);
}

}  // namespace pavonix::x11
