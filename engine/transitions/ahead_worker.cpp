/*
 * One helper thread, created by the first Start and reused afterwards. Start sets job_ and busy_,
 * Loop clears busy_ when the job returns, and the destructor sets quit_. All of this is under
 * lock_, and wake_ signals in both directions.
 */
#include "engine/transitions/ahead_worker.h"

#include "engine/graphics/thread_scratch.h"

namespace pavonix {

AheadWorker::~AheadWorker() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    quit_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void AheadWorker::Start(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    job_ = std::move(job);
    busy_ = true;
  }
  // A new thread finds job_ already set; a thread that is already waiting needs the notify.
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { Loop(); });
  } else {
    wake_.notify_all();
  }
}

void AheadWorker::Finish() {
  std::unique_lock<std::mutex> hold(lock_);
  wake_.wait(hold, [this] { return !busy_; });
}

bool AheadWorker::Busy() {
  std::lock_guard<std::mutex> hold(lock_);
  return busy_;
}

void AheadWorker::Loop() {
  if (threadStart_) threadStart_();
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    wake_.wait(hold, [this] { return quit_ || job_; });
    // Quitting breaks only when no job is pending, so a job queued before quit_ still runs.
    if (!job_) break;
    std::function<void()> job = std::move(job_);
    job_ = nullptr;
    // Unlocked during the job so that Busy and Finish can take the lock.
    hold.unlock();
    job();
    // The callable is destroyed before busy_ clears, so Finish returns only after its captures are
    // gone.
    job = nullptr;
    hold.lock();
    busy_ = false;
    wake_.notify_all();
  }
  hold.unlock();
  ReleaseThreadScratch();
}

}  // namespace pavonix
