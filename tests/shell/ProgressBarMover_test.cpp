#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "common/CallQueue.h"
#include "shell/ProgressBarMover.h"

namespace {
std::vector<uint64_t> Steps(TBarGlide& G, int Steps) {
  std::vector<uint64_t> R;
  for (int I = 0; I < Steps; ++I)
    if (auto V = G.Step()) R.push_back(*V);
  return R;
}
}  // namespace

TEST(BarGlide, ReachesEachTargetWithinFiveStepsWhateverThePhase) {
  TBarGlide G;
  G.SetTarget(1000);
  EXPECT_EQ(Steps(G, 5), (std::vector<uint64_t>{200, 400, 600, 800, 1000}));
  EXPECT_TRUE(Steps(G, 3).empty());  // reached: nothing to do, and the phase stands still
  G.SetTarget(500);
  EXPECT_EQ(Steps(G, 1), (std::vector<uint64_t>{900}));
  G.SetTarget(0);  // from the last target, 500, on phase 2
  EXPECT_EQ(Steps(G, 5), (std::vector<uint64_t>{300, 200, 100, 0}));
}

TEST(BarGlide, ATargetChangeOnPhaseTwoShowsTheRemainingSteps) {
  TBarGlide G;
  G.SetTarget(1000);
  G.Step();  // phase 1, on the way to 1000
  G.SetTarget(500);
  EXPECT_EQ(Steps(G, 4), (std::vector<uint64_t>{800, 700, 600, 500}));
  EXPECT_EQ(G.Current(), 500u);
  // Downward moves larger than the value itself stay in range.
  G.SetTarget(UINT64_MAX);
  G.SetTarget(0);
  const auto Down = Steps(G, 5);
  ASSERT_FALSE(Down.empty());
  EXPECT_EQ(Down.back(), 0u);
  for (size_t I = 1; I < Down.size(); ++I) EXPECT_LT(Down[I], Down[I - 1]);
}

TEST(ProgressBarMover, StepsArriveInTheGuiThreadUntilTheCallbackIsCleared) {
  GuiCallQueue().SetGuiThread(std::this_thread::get_id());
  std::vector<uint64_t> Seen;
  {
    TProgressBarMover M;
    M.OnMove = [&](uint64_t V) { Seen.push_back(V); };
    EXPECT_FALSE(M.Started());
    M.SetTarget(0);  // no move: still no thread
    EXPECT_FALSE(M.Started());
    M.SetTarget(50);
    EXPECT_TRUE(M.Started());
    GuiCallQueue().WaitServing([&] { return Seen.size() >= 5; });
    EXPECT_EQ(Seen, (std::vector<uint64_t>{10, 20, 30, 40, 50}));
    // Once there the thread sleeps; the next target wakes it.
    M.SetTarget(100);
    GuiCallQueue().WaitServing([&] { return Seen.size() >= 10; });
    EXPECT_EQ(Seen, (std::vector<uint64_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    M.OnMove = nullptr;
    M.SetTarget(150);
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    GuiCallQueue().Process();
  }  // the destructor wakes and ends the thread
  EXPECT_EQ(Seen.size(), 10u);
  GuiCallQueue().SetGuiThread(std::thread::id());
}
