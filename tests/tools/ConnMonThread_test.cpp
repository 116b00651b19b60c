#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tools/ConnMonThread.h"
#include "ConnMonFixture.h"

namespace {
struct TConnMonThread_ : TConnMonWorld {
  TConnMonThread_() {
    // The base constructor has just switched the monitor off, and a switched-off monitor does not
    // advance its ticks: RunThrough would never end.
    ConnMonHosts.Enabled = true;
    Net.Host("a", "10.0.0.1");
    Net.Host("b", "10.0.0.2");
  }
  // Runs counted seconds, each after a full second, until tick Last has run.
  void RunThrough(uint32_t Last) {
    // Ticks() is the number of the tick to run next. After RunThrough(30) it is 31, so
    // RunThrough(60) then runs 31 to 60.
    while (Thread.Ticks() <= Last) {
      Pass(1);
      Thread.Tick();
    }
  }
  TConnMonThread Thread;  // never started: the test drives its ticks
};
}  // namespace

TEST(ConnMonEchoPeriod, IsTimeOutDivRetriesAndAtLeastOneSecond) {
  // The remainder is dropped, a result of 0 is raised to 1 and Retries of 0 counts as 1: 61/2
  // gives 30, 3/10 gives 1 and 4/0 gives 4.
  struct TCase {
    uint32_t TimeOut, Retries, Period;
  } Cases[] = {{60, 2, 30}, {60, 1, 60}, {61, 2, 30}, {5, 5, 1}, {3, 10, 1}, {4, 0, 4}, {0, 0, 1}};
  for (const auto& C : Cases) EXPECT_EQ(ConnMonEchoPeriod(C.TimeOut, C.Retries), C.Period) << C.TimeOut << "/" << C.Retries;
}

TEST_F(TConnMonThread_, RoundsAndResolutionsComeAtTheirTicks) {
  // Rounds fall on multiples of the echo period, resolutions on multiples of TimeOut.
  struct TCase {
    uint32_t TimeOut, Retries, LastTick;
    std::vector<uint32_t> Rounds, Resolutions;
  } Cases[] = {
      {60, 2, 130, {0, 30, 60, 90, 120}, {0, 60, 120}},
      {5, 5, 5, {0, 1, 2, 3, 4, 5}, {0, 5}},
      {4, 0, 9, {0, 4, 8}, {0, 4, 8}},
  };
  AddHost("a");
  for (const auto& C : Cases) {
    TConnMonThread T;
    ConnMonHosts.TimeOut = C.TimeOut;
    ConnMonHosts.Retries = C.Retries;
    std::vector<uint32_t> Rounds, Resolutions;
    while (T.Ticks() <= C.LastTick) {
      // The network keeps its totals from case to case, so a tick is judged by whether it made
      // them grow. The tick number is also read first, because Tick advances it.
      const size_t Batches = Net.BatchCount(), Asked = Net.AskedCount();
      const uint32_t Tick = T.Ticks();
      Pass(1);
      T.Tick();
      if (Net.BatchCount() > Batches) Rounds.push_back(Tick);
      if (Net.AskedCount() > Asked) Resolutions.push_back(Tick);
    }
    EXPECT_EQ(Rounds, C.Rounds) << C.TimeOut << "/" << C.Retries;
    EXPECT_EQ(Resolutions, C.Resolutions) << C.TimeOut << "/" << C.Retries;
  }
}

TEST_F(TConnMonThread_, OfflineOnlyWhenTheHostFailedForTheWholeTimeOutAndOnlineAgainTheSameWay) {
  AddHost("a");
  RunThrough(0);
  EXPECT_EQ(Thread.ConnState(), cnOnline);  // the first decision writes no row
  Net.Silence("10.0.0.1");
  RunThrough(30);  // the round that first sees the failure
  EXPECT_EQ(Item(0).State, hstUnreachable);
  RunThrough(60);  // failed for 30 seconds only
  EXPECT_TRUE(Events().empty());
  // The failure was first seen at tick 30, so 90 is the first round at which it has lasted 60
  // seconds.
  RunThrough(90);
  EXPECT_EQ(Events(), (std::vector<std::string>{NowText() + " E"}));
  EXPECT_EQ(Thread.ConnState(), cnOffline);

  Net.Answer("10.0.0.1", {0, 4});
  // The round at 120 is the first to see the answer. At 150 that is 30 seconds old, at 180 the
  // full 60.
  RunThrough(150);
  EXPECT_EQ(Events().size(), 1u);
  RunThrough(180);
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(Events()[1], NowText() + " S");
  RunThrough(400);  // nothing changes: no more rows
  EXPECT_EQ(Events().size(), 2u);
}

TEST_F(TConnMonThread_, EveryHostMustHaveFailedLongEnoughAndOneRecoveredHostIsEnough) {
  AddHost("a");
  RunThrough(0);
  Net.Silence("10.0.0.1");
  RunThrough(30);
  AddHost("b");  // new, and failing from its first round at 60
  Net.Silence("10.0.0.2");
  RunThrough(90);  // "a" has failed for 60 seconds, "b" for 30
  EXPECT_TRUE(Events().empty());
  // "b" has now failed from 60 to 120; until then it alone held back the offline decision.
  RunThrough(120);
  EXPECT_EQ(Events().size(), 1u);

  Net.Answer("10.0.0.2", {0, 4});  // answers from the round at 150 on
  RunThrough(180);
  EXPECT_EQ(Events().size(), 1u);
  // "b" has answered from 150 to 210, which is enough although "a" is still down.
  RunThrough(210);
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(Events()[1].back(), 'S');
  EXPECT_EQ(Item(0).State, hstUnreachable);
}

TEST_F(TConnMonThread_, AStartWithEveryHostDownIsOfflineWithoutARow) {
  Net.Silence("10.0.0.1");
  AddHost("a");
  // The first decision follows the first round directly, without waiting for TimeOut.
  RunThrough(0);
  EXPECT_EQ(Thread.ConnState(), cnOffline);
  EXPECT_TRUE(Events().empty());
  Net.Answer("10.0.0.1", {0, 4});
  // The answer is first seen at 30 and has lasted 60 seconds at 90.
  RunThrough(90);
  EXPECT_EQ(Events(), (std::vector<std::string>{NowText() + " S"}));
}

TEST_F(TConnMonThread_, AnEmptyListStartsOfflineAndAListEmptiedWhileOnlineGoesOffline) {
  RunThrough(0);
  EXPECT_EQ(Thread.ConnState(), cnOffline);
  EXPECT_TRUE(Events().empty());

  // The fixture's thread has already made its first decision, so going online at once needs a
  // fresh one.
  TConnMonThread Online;
  AddHost("a");
  Online.Tick();
  EXPECT_EQ(Online.ConnState(), cnOnline);
  {
    // Without hosts there is no failure time to wait for: the monitor is offline by the round at
    // tick 30, although the loop below never moves the clock.
    TConnMonLock L(ConnMonHosts);
    ConnMonHosts.Clear();
  }
  while (Online.Ticks() <= 30) Online.Tick();
  EXPECT_EQ(Online.ConnState(), cnOffline);
  EXPECT_EQ(Events().size(), 1u);
}

TEST_F(TConnMonThread_, SwitchedOffTheCountStandsStillAndEverythingResumesWhereItStopped) {
  AddHost("a");
  RunThrough(10);
  ConnMonHosts.Enabled = false;
  const size_t Batches = Net.BatchCount();
  // Both clocks move on by 100 seconds, but the ticks, the network and the host's state must stay
  // as they are.
  for (int I = 0; I < 100; ++I) {
    Pass(1);
    Thread.Tick();
  }
  EXPECT_EQ(Thread.Ticks(), 11u);
  EXPECT_EQ(Net.BatchCount(), Batches);
  EXPECT_EQ(Thread.ConnState(), cnOnline);
  EXPECT_EQ(Item(0).State, hstReachable);

  ConnMonHosts.Enabled = true;
  // Counting goes on at 11, so the next round is the one at 30 and the pause is not caught up.
  RunThrough(29);
  EXPECT_EQ(Net.BatchCount(), Batches);
  RunThrough(30);
  EXPECT_EQ(Net.BatchCount(), Batches + 1);
}

TEST_F(TConnMonThread_, LogEventWritesTheLocalTimeAndTheKind) {
  // 75 seconds after the fixture's 12:00:00 is 12:01:15.
  Pass(75);
  TConnMonThread::LogEvent('E');
  TConnMonThread::LogEvent('S');
  EXPECT_EQ(Events(), (std::vector<std::string>{"2024-06-15 12:01:15 E", "2024-06-15 12:01:15 S"}));
  EXPECT_EQ(DiskDB->LockCount(), 0);
  EXPECT_FALSE(DiskDB->QueryOpen());
}

// A database error while logging ends the thread, and it lets go of both locks on the way out.
TEST_F(TConnMonThread_, ADatabaseErrorEndsTheRunningThread) {
  SetClock(nullptr);  // the running thread waits real seconds
  // With 1 and 1 the echo period is one second, which keeps the real waiting short.
  ConnMonHosts.TimeOut = 1;
  ConnMonHosts.Retries = 1;
  Net.Silence("10.0.0.1");
  AddHost("a");
  {
    TSQLiteLock L(*DiskDB);
    // The first decision writes no row, so the thread gets past it without the table and fails
    // only at the next change.
    DiskDB->ExecSQL("DROP TABLE event");
  }
  TConnMonThread Running;
  Running.Start();
  // Both waits share this limit, so a thread that hangs fails the test instead of blocking it.
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Running.ConnState() != cnOffline && std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(Running.ConnState(), cnOffline);
  Net.Answer("10.0.0.1", {0, 1});  // back online: the row for it cannot be written
  while (!Running.Finished() && std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(Running.Finished());
  EXPECT_NE(Running.FatalMessage().find("event"), std::string::npos) << Running.FatalMessage();
  // The failed write leaves the old state in place: ConnState does not report a change that has no
  // row.
  EXPECT_EQ(Running.ConnState(), cnOffline);
  EXPECT_EQ(ConnMonHosts.LockDepth(), 0);
  EXPECT_EQ(DiskDB->LockCount(), 0);
}

// Off, the process has no monitor thread until the switch comes on; off again, the thread sleeps
// without a time limit, and the switch wakes it.
TEST_F(TConnMonThread_, TheSwitchStartsAndWakesTheProcessThread) {
  SetClock(nullptr);  // the running thread waits real seconds
  AddHost("a");
  ConnMonHosts.Enabled = false;
  StartConnMonThread();
  EXPECT_EQ(ConnMonThread(), nullptr);
  const auto TicksReach = [](uint32_t N) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ConnMonThread()->Ticks() < N && std::chrono::steady_clock::now() < Deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ConnMonThread()->Ticks() >= N;
  };
  ConnMonHosts.Enabled = true;
  ASSERT_NE(ConnMonThread(), nullptr);
  EXPECT_TRUE(TicksReach(1));
  TConnMonThread* const First = ConnMonThread();
  ConnMonHosts.Enabled = false;
  const uint32_t AtOff = First->Ticks();
  ConnMonHosts.Enabled = true;
  EXPECT_EQ(ConnMonThread(), First);
  EXPECT_TRUE(TicksReach(AtOff + 1));
  StopConnMonThread();
  EXPECT_EQ(ConnMonThread(), nullptr);
  ConnMonHosts.Enabled = true;  // after the end nothing starts again
  EXPECT_EQ(ConnMonThread(), nullptr);
  ConnMonHosts.Enabled = false;
}
