// RunInOrder: results in input order whatever order the threads finish in, a
// bounded number of items in flight, and the first failure in order reported.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "authoring/ordered_work.h"

namespace pavonix::authoring {
namespace {

// Later items finish sooner, so a pool that hands results over as they come
// would give them out of order.
void Pause(size_t i, size_t count) { std::this_thread::sleep_for(std::chrono::microseconds(200 * (count - i))); }

TEST(RunInOrder, TakesResultsInOrderWithBoundedWork) {
  for (const unsigned threads : {1u, 2u, 4u}) {
    constexpr size_t kCount = 40;
    const size_t ahead = 2 * threads;
    std::atomic<size_t> inFlight{0}, most{0}, takenCount{0}, tooEarly{0};
    std::vector<size_t> taken;
    RunInOrder<std::string>(
        kCount, threads, ahead,
        [&](size_t i) {
          // Item i may start only once all but `ahead` of the items before it are taken.
          if (i >= takenCount + ahead) ++tooEarly;
          const size_t now = ++inFlight;
          for (size_t m = most; now > m && !most.compare_exchange_weak(m, now);) {
          }
          Pause(i, kCount);
          --inFlight;
          return std::to_string(i);
        },
        [&](size_t i, std::string& r) {
          EXPECT_EQ(r, std::to_string(i));
          taken.push_back(i);
          ++takenCount;
        });
    ASSERT_EQ(taken.size(), kCount) << threads;
    for (size_t i = 0; i < kCount; ++i) EXPECT_EQ(taken[i], i) << threads;
    EXPECT_LE(most.load(), threads) << "no more work at once than threads";
    EXPECT_EQ(tooEarly.load(), 0u) << threads;
  }
}

TEST(RunInOrder, ReportsTheFirstFailureInOrderAndStops) {
  std::vector<size_t> taken;
  std::atomic<size_t> started{0};
  try {
    RunInOrder<int>(
        100, 3, 6,
        [&](size_t i) -> int {
          ++started;
          Pause(i, 100);
          if (i == 7 || i == 5 || i == 60) throw std::runtime_error("item " + std::to_string(i));
          return static_cast<int>(i);
        },
        [&](size_t i, int&) { taken.push_back(i); });
    FAIL() << "no error raised";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "item 5");
  }
  EXPECT_EQ(taken, (std::vector<size_t>{0, 1, 2, 3, 4}));
  EXPECT_LE(started.load(), 5u + 6u) << "no item started beyond the window";

  // A failure while taking stops the workers too.
  started = 0;
  EXPECT_THROW(RunInOrder<int>(
                   100, 2, 4, [&](size_t i) { ++started; return static_cast<int>(i); },
                   [&](size_t i, int&) {
                     if (i == 3) throw std::runtime_error("disk full");
                   }),
               std::runtime_error);
  EXPECT_LE(started.load(), 3u + 1u + 4u);
}

}  // namespace
}  // namespace pavonix::authoring
