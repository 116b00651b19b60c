#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "WaitUntil.h"
#include "common/Thread.h"

namespace {

TEST(JobThreads, ABurstOfJobsRunsOnAtMostTheLimitOfThreadsAndAllOfThemRun) {
  std::mutex Lock;
  std::condition_variable Released;
  bool Go = false;
  std::atomic<int> Running{0}, MostAtOnce{0}, Done{0};
  {
    TJobThreads Jobs(3);
    for (int I = 0; I < 20; ++I)
      Jobs.Add([&] {
        const int Now = ++Running;
        for (int M = MostAtOnce; Now > M && !MostAtOnce.compare_exchange_weak(M, Now);) {
        }
        std::unique_lock L(Lock);
        Released.wait(L, [&] { return Go; });
        --Running;
        ++Done;
      });
    // Three are held; the others wait for a thread, not for one of their own.
    ASSERT_TRUE(WaitUntil([&] { return Running == 3; }, 10000));
    EXPECT_EQ(Done, 0);
    {
      std::lock_guard G(Lock);
      Go = true;
    }
    Released.notify_all();
    ASSERT_TRUE(WaitUntil([&] { return Done == 20; }, 10000));
    // A failing job is dropped and the next one still runs; once idle, a new job starts a thread again.
    Jobs.Add([] { throw std::runtime_error("lookup failed"); });
    Jobs.Add([&] { ++Done; });
    ASSERT_TRUE(WaitUntil([&] { return Done == 21; }, 10000));
  }  // waits for its threads
  EXPECT_EQ(MostAtOnce, 3);
}

}  // namespace
