// Per-thread working memory: each thread has its own, keeps it between calls and
// gives it back when asked.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/graphics/thread_scratch.h"

namespace pavonix::test {
namespace {

// These tags only tell the scratch objects apart as template arguments, so they need no
// definition.
struct FirstTag;
struct SecondTag;

TEST(ThreadScratch, EachThreadKeepsItsOwnUntilItReleasesIt) {
  // The returned reference names one object per thread for each pair of type and tag.
  std::vector<int>& mine = ThreadScratch<std::vector<int>, FirstTag>();
  mine.assign(3, 7);
  EXPECT_EQ((&ThreadScratch<std::vector<int>, FirstTag>()), &mine) << "kept between calls";
  EXPECT_NE((&ThreadScratch<std::vector<int>, SecondTag>()), &mine) << "another tag, another object";

  std::vector<size_t> seen;
  std::thread other([&] {
    seen.push_back(ThreadScratch<std::vector<int>, FirstTag>().size());
    ThreadScratch<std::vector<int>, FirstTag>().assign(100, 1);
    // After release, the next call on this thread builds a new object, which the second size check
    // sees as empty.
    ReleaseThreadScratch();
    seen.push_back(ThreadScratch<std::vector<int>, FirstTag>().size());
    ReleaseThreadScratch();
  });
  other.join();
  // Only the other thread writes seen, and join orders those writes before this read.
  EXPECT_EQ(seen, (std::vector<size_t>{0, 0})) << "a new thread starts empty, and so does a released one";
  EXPECT_EQ(mine, (std::vector<int>{7, 7, 7})) << "another thread's work leaves ours alone";
  // Releasing here leaves this thread's scratch empty for any later test that runs on it.
  ReleaseThreadScratch();
}

}  // namespace
}  // namespace pavonix::test
