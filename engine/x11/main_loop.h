// The module's main loop: one thread that waits on file descriptors (the X
// connection, the signal pipe), timers and tasks that other threads post.
//
// The slide thread and the players run on threads of their own; what they have to
// tell the window (a track has ended, no slide can be read) they post here, so
// that the show's rules run on one thread only, as they do on Windows.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace pavonix::x11 {

class MainLoop {
 public:
  MainLoop();
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // Calls onReadable on the loop's thread whenever fd can be read.
  void WatchFd(int fd, std::function<void()> onReadable);
  // Runs before every wait: the X connection flushes its output and handles the
  // events it has already read.
  void SetBeforeWait(std::function<void()> beforeWait) { beforeWait_ = std::move(beforeWait); }

  // Runs task every periodMs (repeat) or once after periodMs.  Returns an id.
  int AddTimer(int32_t periodMs, std::function<void()> task, bool repeat = true);
  // Starts the timer's period again from now.
  void RestartTimer(int id);
  void RemoveTimer(int id);

  // From any thread: runs task on the loop's thread soon.
  void Post(std::function<void()> task);

  // Handles events until Quit; returns the code given to Quit.
  int Run();
  // Handles events for ms milliseconds, or until Quit.
  void RunFor(int32_t ms);
  void Quit(int code);
  bool Quitting() const { return quitting_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Watch {
    int fd;
    std::function<void()> onReadable;
  };
  struct Timer {
    int id;
    std::chrono::milliseconds period;
    Clock::time_point due;
    bool repeat;
    std::function<void()> task;
  };

  // One wait, at most until deadline, and whatever became due meanwhile.
  void Step(Clock::time_point deadline);
  void RunDueTimers();
  void RunPosted();

  std::vector<Watch> watches_;
  std::vector<Timer> timers_;
  int nextTimerId_ = 1;
  std::function<void()> beforeWait_;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::mutex postedLock_;
  std::deque<std::function<void()>> posted_;
  bool quitting_ = false;
  int exitCode_ = 0;
};

}  // namespace pavonix::x11
