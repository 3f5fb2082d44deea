// A helper thread of the slide thread that runs one job at a time: the next
// slide's decode and composition during the pause, while the slide thread keeps
// drawing the motion.
//
// The thread starts with the first job and then waits for the next one, so that
// its scratch memory stays touched from slide to slide; it gives that memory
// back and ends when the worker is destroyed.  A job must not throw.
//
// Threads: Start, Finish, Busy and the destructor are called on the slide thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace pavonix {

class AheadWorker {
 public:
  // threadStart runs on the helper thread before its first job (may be absent).
  explicit AheadWorker(std::function<void()> threadStart = {}) : threadStart_(std::move(threadStart)) {}
  // Waits for the job in progress, then ends the thread.
  ~AheadWorker();
  AheadWorker(const AheadWorker&) = delete;
  AheadWorker& operator=(const AheadWorker&) = delete;

  // Runs job on the helper thread.  The job before it must be finished.
  void Start(std::function<void()> job);
  // Waits until the job in progress, if any, has returned.
  void Finish();
  // Whether a job is in progress (it may end any moment).
  bool Busy();

 private:
  void Loop();

  std::function<void()> threadStart_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::function<void()> job_;
  bool busy_ = false;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace pavonix
