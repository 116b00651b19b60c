#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

#include "WaitUntil.h"
#include "common/Thread.h"

namespace {

TEST(AbandonableThread, AJoinedJobRunsItsEndAndRaisesItsErrorHere) {
  std::atomic<int> Steps{0};
  TAbandonableThread Ok([&] { ++Steps; }, [&] { Steps += 10; });
  Ok.Join();
  EXPECT_EQ(Steps, 11);
  EXPECT_TRUE(Ok.Done());

  TAbandonableThread Failing([] { throw std::runtime_error("no route"); });
  EXPECT_THROW(Failing.Join(), std::runtime_error);
}

// What a cancelled network wait leaves: the owner goes at once, the late end reaches nobody, and
// the process's exit knows the job still runs until it ended.
TEST(AbandonableThread, AnAbandonedJobEndsAloneWithoutItsEndAndTheExitWaitSeesIt) {
  auto Release = std::make_shared<std::atomic<bool>>(false);
  auto Ended = std::make_shared<std::atomic<bool>>(false);
  auto FinishedRan = std::make_shared<std::atomic<bool>>(false);
  {
    TAbandonableThread Worker(
        [Release, Ended] {
          while (!*Release) std::this_thread::yield();
          *Ended = true;
        },
        [FinishedRan] { *FinishedRan = true; });
    // Leaving the scope abandons it: no wait for the job.
  }
  EXPECT_FALSE(WaitForAbandonedThreads(50));
  *Release = true;
  EXPECT_TRUE(WaitForAbandonedThreads(10000));
  EXPECT_TRUE(*Ended);
  EXPECT_FALSE(*FinishedRan);
}

TEST(AbandonableThread, AJobThatEndedIsNotCountedWhenItsOwnerGoes) {
  TAbandonableThread Worker([] {});
  ASSERT_TRUE(WaitUntil([&] { return Worker.Done(); }, 10000));
  Worker.Abandon();
  EXPECT_TRUE(WaitForAbandonedThreads(0));
}

}  // namespace
