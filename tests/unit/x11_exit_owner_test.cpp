// The module's end has one owner: the main thread's orderly end, the exit watch
// at its deadline, or a fatal error, and whichever comes first runs the last task
// (the sound folder's removal) once and ends the process; the others do nothing.
// The exit function here records its call and returns, where _exit would not.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "engine/x11/exit_owner.h"

namespace pavonix::x11 {
namespace {

struct Record {
  std::atomic<int> lastTasks{0};
  std::atomic<int> exits{0};
  std::atomic<int> code{-1};
  std::atomic<bool> lastTaskBeforeExit{true};
  std::thread::id exitThread;
  std::promise<void> exited;
};

ExitOwner MakeOwner(Record& r) {
  return ExitOwner([&r] { ++r.lastTasks; },
                   [&r](int code) {
                     if (r.lastTasks == 0) r.lastTaskBeforeExit = false;
                     r.code = code;
                     r.exitThread = std::this_thread::get_id();
                     if (++r.exits == 1) r.exited.set_value();
                   });
}

TEST(ExitOwner, AnOrderlyEndBeforeTheDeadlineIsTheMainThreads) {
  for (const bool armed : {false, true}) {
    SCOPED_TRACE(armed ? "armed" : "never armed");
    Record r;
    {
      ExitOwner owner = MakeOwner(r);
      // A deadline far away: the end comes first, and the watch, woken, does nothing.
      if (armed) owner.Arm(600000);
      EXPECT_TRUE(owner.Finish());
      EXPECT_EQ(r.lastTasks, 1);
      EXPECT_FALSE(owner.Finish()) << "a second end is nobody's";
      owner.EndNow(1);
    }
    EXPECT_EQ(r.lastTasks, 1);
    EXPECT_EQ(r.exits, 0);
  }
}

TEST(ExitOwner, TheWatchEndsTheProcessWhenTheDeadlinePassesFirst) {
  Record r;
  ExitOwner owner = MakeOwner(r);
  owner.Arm(0);
  ASSERT_EQ(r.exited.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.exitThread, std::this_thread::get_id());
  EXPECT_TRUE(r.lastTaskBeforeExit);
  // The main thread comes late: it must not remove or end anything.
  EXPECT_FALSE(owner.Finish());
  owner.Arm(0);
  EXPECT_EQ(r.lastTasks, 1);
  EXPECT_EQ(r.exits, 1);
}

TEST(ExitOwner, AFatalErrorOnAnyThreadEndsItOnce) {
  Record r;
  ExitOwner owner = MakeOwner(r);
  owner.Arm(600000);
  std::thread([&owner] { owner.EndNow(1); }).join();
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.lastTaskBeforeExit);
  EXPECT_FALSE(owner.Finish());
  EXPECT_EQ(r.lastTasks, 1);
  EXPECT_EQ(r.exits, 1);
}

TEST(ExitOwner, RacingEndsHaveExactlyOneOwner) {
  // The deadline, a fatal error and the orderly end all at once, many times.
  for (int round = 0; round < 200; ++round) {
    Record r;
    int finished = 0;
    {
      ExitOwner owner = MakeOwner(r);
      owner.Arm(0);
      std::thread error([&owner] { owner.EndNow(1); });
      finished = owner.Finish() ? 1 : 0;
      error.join();
      if (finished == 0) r.exited.get_future().wait();
    }
    ASSERT_EQ(r.lastTasks, 1) << "round " << round;
    ASSERT_EQ(finished + r.exits, 1) << "round " << round;
  }
}

}  // namespace
}  // namespace pavonix::x11
