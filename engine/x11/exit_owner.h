// The end of the module's process, which has one owner.
//
// Once the show has been told to end (XScreenSaver's SIGTERM, the host's window
// gone, a key in the stand-alone window), the process must be gone within a short
// bound, whatever its threads are doing: the slide thread may be drawing a large
// frame, a music player may be stuck in a write to a sound server that has stopped
// answering.  So the end is armed with a deadline.  Then exactly one of these ends
// the process, and runs the last task (removing the sound folder) once, first:
//   - the main thread, once it has taken everything down in order (Finish);
//   - the watch, a thread of this object's own, when the deadline passes first:
//     it runs the last task and ends the process at once (_exit), without waiting
//     for the threads that are still busy;
//   - a fatal error on any thread (EndNow), such as a lost X connection.
// Whoever comes second does nothing: a late Finish or EndNow returns false, and
// its thread only waits for the end that is already under way.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace pavonix::x11 {

class ExitOwner {
 public:
  // exitNow ends the process with a code and does not return (_exit); tests give
  // one that records the call and returns.
  using ExitFunction = std::function<void(int)>;

  ExitOwner(std::function<void()> lastTask, ExitFunction exitNow);
  // Waits for the watch, which has nothing more to do unless it owns the exit.
  ~ExitOwner();
  ExitOwner(const ExitOwner&) = delete;
  ExitOwner& operator=(const ExitOwner&) = delete;

  // The show is ending: unless someone owns the exit before, the watch ends the
  // process ms from now with code 0.  Only the first call counts.  Main thread.
  void Arm(int32_t ms);
  // The orderly end: true when the caller owns the exit (the last task has run,
  // and the caller returns from main); false when the exit is already under way
  // elsewhere and the caller must do nothing more.
  bool Finish();
  // From any thread: ends the process with code, unless its end is already under
  // way.  With a real exitNow it does not return.
  void EndNow(int code);

 private:
  bool Take();
  void Watch(int32_t ms);

  std::function<void()> lastTask_;
  ExitFunction exitNow_;
  std::atomic<bool> taken_{false};
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::thread watch_;
};

}  // namespace pavonix::x11
