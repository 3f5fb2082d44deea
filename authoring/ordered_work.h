// Work on many items with a few threads, the results taken in order.
//
// Packing re-encodes photos on every core, yet the package must hold them in the
// order given, and a hundred decoded photos must never sit in memory together.
// So at most `ahead` items are in work or waiting at any time, and the calling
// thread takes each result as soon as the ones before it are taken.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/graphics/thread_scratch.h"

namespace pavonix::authoring {

// Runs work(i) for every i below count on up to `threads` threads and hands each
// result to take(i, result) on the calling thread, in the order of i.  An error
// raised by work(i) is raised again on the calling thread when item i's turn
// comes, so the first bad item in order is the one reported, on every run; an
// error raised by take stops the work the same way.  Either way every thread has
// ended before the error leaves.
template <typename Result>
void RunInOrder(size_t count, unsigned threads, size_t ahead, const std::function<Result(size_t)>& work,
                const std::function<void(size_t, Result&)>& take) {
  if (count == 0) return;
  if (threads < 1) threads = 1;
  if (ahead < threads) ahead = threads;
  struct Slot {
    std::optional<Result> result;
    std::exception_ptr error;
    bool done = false;
  };
  std::vector<Slot> slots(ahead);  // item i waits in slot i % ahead
  std::mutex mutex;
  std::condition_variable changed;
  size_t next = 0, taken = 0;
  bool stop = false;

  auto worker = [&] {
    for (;;) {
      size_t i;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || next >= count || next < taken + ahead; });
        if (stop || next >= count) return;
        i = next++;
      }
      Slot slot;
      try {
        slot.result.emplace(work(i));
      } catch (...) {
        slot.error = std::current_exception();
      }
      slot.done = true;
      {
        std::lock_guard lock(mutex);
        slots[i % ahead] = std::move(slot);
      }
      changed.notify_all();
    }
  };

  std::vector<std::thread> pool;
  auto finish = [&] {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
    for (std::thread& t : pool) t.join();
  };
  try {
    for (unsigned t = 0; t < threads && t < count; ++t) {
      pool.emplace_back([&worker] {
        worker();
        ReleaseThreadScratch();
      });
    }
    for (size_t i = 0; i < count; ++i) {
      Slot slot;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return slots[i % ahead].done; });
        slot = std::move(slots[i % ahead]);
        slots[i % ahead] = Slot{};
      }
      if (slot.error) std::rethrow_exception(slot.error);
      take(i, *slot.result);
      {
        std::lock_guard lock(mutex);
        ++taken;
      }
      changed.notify_all();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

}  // namespace pavonix::authoring
