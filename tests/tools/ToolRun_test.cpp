#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "PingFixture.h"
#include "common/CallQueue.h"
#include "tools/ToolRun.h"

// The GUI side of a run on the test's thread, with a queue of its own. The runs' networks count how
// often a thread was freed: exactly once, whichever way the run ends (ASan sees a second free or a
// late use).
class ToolRunTest : public ::testing::Test {
protected:
  void SetUp() override { Queue.SetGuiThread(std::this_thread::get_id()); }

  std::unique_ptr<TPingThread> Ping(uint16_t Attempts, std::chrono::milliseconds Delay = {}) {
    auto Net = std::make_unique<TScriptedPingNetwork>();
    Net->Names["h"] = V4("10.0.0.1");
    Net->Script.assign(Attempts, Answer("10.0.0.1", 2));
    Net->EchoDelay = Delay;
    Net->FreedCount = &Freed;
    auto T = std::make_unique<TPingThread>(TPingParams{"h", Attempts, 100}, std::move(Net), Queue);
    T->OnRow = [this](const TToolRow& R) { Rows.push_back(R.Item.Caption); };
    return T;
  }
  void ServeUntil(const std::function<bool()>& Done) {
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Queue.WaitServing([&] { return Done() || std::chrono::steady_clock::now() > End; });
  }

  TCallQueue Queue;
  std::atomic<int> Freed{0};
  std::vector<std::string> Rows;
  std::vector<TToolRunResult> Ends;
};

TEST_F(ToolRunTest, ARunThatEndsByItselfRunsTheEndHandlerAndFreesItsThread) {
  TToolRun Run(Queue);
  Run.Start(Ping(3), [this, &Run](TToolRunResult R) {
    EXPECT_FALSE(Run.Active());  // idle again before the handler may show a message
    Ends.push_back(R);
  });
  EXPECT_TRUE(Run.Active());
  ServeUntil([&] { return !Ends.empty(); });
  EXPECT_EQ(Ends, (std::vector<TToolRunResult>{trDone}));
  EXPECT_EQ(Rows, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Freed, 1);
  // Each end gives the next Start a fresh run.
  Run.Start(Ping(1), [this](TToolRunResult R) { Ends.push_back(R); });
  ServeUntil([&] { return Ends.size() == 2; });
  EXPECT_EQ(Freed, 2);
}

TEST_F(ToolRunTest, AStoppedRunEndsWithoutItsEndHandler) {
  TToolRun Run(Queue);
  Run.Start(Ping(100, std::chrono::milliseconds(5)), [this](TToolRunResult R) { Ends.push_back(R); });
  ServeUntil([&] { return !Rows.empty(); });
  Run.Stop();
  EXPECT_FALSE(Run.Active());
  EXPECT_EQ(Freed, 1);
  EXPECT_LT(Rows.size(), 100u);
  Queue.Process();  // anything still queued finds no owner
  EXPECT_TRUE(Ends.empty());
  Run.Stop();  // idle: nothing
}

// The run ends by itself just as the user stops it: its end call is queued, not yet served.
TEST_F(ToolRunTest, AStopRacingTheOwnEndFreesTheThreadOnce) {
  TToolRun Run(Queue);
  auto T = Ping(1);
  TToolThread* Raw = T.get();
  Run.Start(std::move(T), [this](TToolRunResult R) { Ends.push_back(R); });
  // Serve the row but not the end: wait until the thread is done without running queued calls.
  ServeUntil([&] { return !Rows.empty(); });
  while (!Raw->Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Run.Stop();
  EXPECT_EQ(Freed, 1);
  Queue.Process();
  EXPECT_TRUE(Ends.empty());
  EXPECT_EQ(Freed, 1);
}

TEST_F(ToolRunTest, AHolderGoneBeforeItsEndCallLeavesTheCallHarmless) {
  {
    TToolRun Run(Queue);
    Run.Start(Ping(200, std::chrono::milliseconds(2)), [this](TToolRunResult R) { Ends.push_back(R); });
    ServeUntil([&] { return Rows.size() >= 2; });
  }  // the window went while the run was active: stopped and freed here
  EXPECT_EQ(Freed, 1);
  Queue.Process();
  EXPECT_TRUE(Ends.empty());
}

TEST_F(ToolRunTest, TheEndHandlerSeesWhyTheRunEnded) {
  TToolRun Run(Queue);
  auto Net = std::make_unique<TScriptedPingNetwork>();
  Net->FreedCount = &Freed;
  Run.Start(std::make_unique<TTraceThread>(TTraceParams{"unknown", true, 100}, std::move(Net), Queue),
            [this](TToolRunResult R) { Ends.push_back(R); });
  ServeUntil([&] { return !Ends.empty(); });
  EXPECT_EQ(Ends, (std::vector<TToolRunResult>{trUnresolved}));
  EXPECT_EQ(Freed, 1);
}
