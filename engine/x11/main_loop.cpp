/*
 * Runs a single-threaded poll loop. Each Step calls beforeWait and waits on a wake pipe plus the
 * watched descriptors until the nearest timer or deadline. It then runs ready watches, posted
 * tasks and due timers, in that order. Post is the entry point for other threads: it queues the
 * task under postedLock_ and writes a byte to wake poll. Quit only sets a flag, which each stage
 * checks before running more handlers.
 */
#include "engine/x11/main_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace pavonix::x11 {

MainLoop::MainLoop() {
  int fds[2];
  // Both ends are nonblocking: Post's write cannot stall on a full pipe, and the drain loop in
  // Step stops once the pipe is empty.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make the main loop's pipe");
  wakeRead_ = fds[0];
  wakeWrite_ = fds[1];
}

MainLoop::~MainLoop() {
  close(wakeRead_);
  close(wakeWrite_);
}

void MainLoop::WatchFd(int fd, std::function<void()> onReadable) { watches_.push_back({fd, std::move(onReadable)}); }

int MainLoop::AddTimer(int32_t periodMs, std::function<void()> task, bool repeat) {
  // Negative periods become 0; a repeating 0 ms timer is moved on 1 ms per run in RunDueTimers.
  const std::chrono::milliseconds period(std::max(periodMs, 0));
  timers_.push_back({nextTimerId_, period, Clock::now() + period, repeat, std::move(task)});
  return nextTimerId_++;
}

void MainLoop::RestartTimer(int id) {
  for (Timer& t : timers_) {
    // An unknown id changes nothing.
    if (t.id == id) t.due = Clock::now() + t.period;
  }
}

void MainLoop::RemoveTimer(int id) {
  std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

void MainLoop::Post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> hold(postedLock_);
    posted_.push_back(std::move(task));
  }
  const char byte = 1;
  // A full pipe already wakes the loop.
  [[maybe_unused]] const ssize_t n = write(wakeWrite_, &byte, 1);
}

void MainLoop::Quit(int code) {
  // The first code given wins.
  if (quitting_) return;
  quitting_ = true;
  exitCode_ = code;
}

int MainLoop::Run() {
  while (!quitting_) Step(Clock::time_point::max());
  return exitCode_;
}

void MainLoop::RunFor(int32_t ms) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  while (!quitting_ && Clock::now() < end) Step(end);
}

void MainLoop::Step(Clock::time_point deadline) {
  if (beforeWait_) beforeWait_();
  if (quitting_) return;
  // The nearest timer shortens the wait.
  for (const Timer& t : timers_) deadline = std::min(deadline, t.due);
  int timeoutMs = -1;
  if (deadline != Clock::time_point::max()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Rounded up, so poll does not wake just before a timer is due. Clamped, so a past deadline
    // polls without waiting and a far one fits in an int.
    timeoutMs = static_cast<int>(std::clamp<int64_t>(left, 0, 1 << 30));
  }

  std::vector<pollfd> fds;
  fds.push_back({wakeRead_, POLLIN, 0});
  for (const Watch& w : watches_) fds.push_back({w.fd, POLLIN, 0});
  const int ready = poll(fds.data(), fds.size(), timeoutMs);
  if (ready > 0) {
    // Every wake byte is read, so the pipe stays empty until the next Post.
    if (fds[0].revents != 0) {
      char drain[64];
      while (read(wakeRead_, drain, sizeof drain) > 0) {
      }
    }
    // Watches may be added by a handler; the copy keeps the loop's indices valid.
    const std::vector<Watch> watches = watches_;
    for (size_t i = 0; i < watches.size() && !quitting_; ++i) {
      if (fds[i + 1].revents != 0) watches[i].onReadable();
    }
  }
  if (!quitting_) RunPosted();
  if (!quitting_) RunDueTimers();
}

void MainLoop::RunPosted() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> hold(postedLock_);
      if (posted_.empty()) return;
      // Each task is taken under the lock and run outside it, so a task may Post again without
      // deadlock; tasks posted meanwhile run in this same pass.
      task = std::move(posted_.front());
      posted_.pop_front();
    }
    task();
    if (quitting_) return;
  }
}

void MainLoop::RunDueTimers() {
  const Clock::time_point now = Clock::now();
  // Ids are gathered first because tasks may add or remove timers, which would invalidate
  // iterators into timers_.
  std::vector<int> due;
  for (const Timer& t : timers_) {
    if (t.due <= now) due.push_back(t.id);
  }
  for (const int id : due) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
    if (it == timers_.end()) continue;  // removed by an earlier task
    // Copied because the erase below destroys the Timer before the task runs.
    std::function<void()> task = it->task;
    if (it->repeat) {
      // Ticks keep their rhythm; a loop that fell behind skips the ticks it missed.
      do {
        // Example: period 100, due 1000, now 1250: due moves to 1100, 1200, then 1300, so the task
        // runs once for the missed ticks.
        it->due += it->period.count() > 0 ? it->period : std::chrono::milliseconds(1);
      } while (it->due <= now);
    } else {
      timers_.erase(it);
    }
    task();
    if (quitting_) return;
  }
}

}  // namespace pavonix::x11
