/*
 * Covers the engine's small shared types: the sliding mean, the thread that can be woken from a
 * long wait, router identity, values with a unit, and the main window's class name. The thread
 * tests use real threads and the real clock, and tell a prompt stop from a waited-out period by
 * elapsed time or by a watchdog. Tests that change global state, the GUI thread's id and
 * VolumeMult, put it back at their end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "common/CallQueue.h"
#include "common/Exceptions.h"
#include "engine/CalcMean.h"
#include "engine/RouterInfo.h"
#include "engine/Settings.h"
#include "engine/Shared.h"
#include "engine/UnitValue.h"
#include "engine/WaitableThread.h"
#include "platform/Clock.h"

namespace {
std::vector<uint64_t> Samples(const TCalcMean& M) {
  std::vector<uint64_t> V;
  for (int I = 0; I < M.Count(); ++I) V.push_back(M[I]);
  return V;
}
}  // namespace

TEST(CalcMean, KeepsTheNewestSamplesOfItsWindow) {
  TCalcMean M;
  M.SetMaxSamples(5);
  // Seven samples into a window of five push out 1 and 2. The rest sum to 25, so the mean is 5.
  for (uint64_t I = 1; I <= 7; ++I) M.Add(I);
  EXPECT_EQ(Samples(M), (std::vector<uint64_t>{3, 4, 5, 6, 7}));
  EXPECT_EQ(M.GetMean(), 5u);
  EXPECT_EQ(M.GetMax(), 7u);
  // Shrinking keeps the oldest ones.
  M.SetMaxSamples(2);
  EXPECT_EQ(Samples(M), (std::vector<uint64_t>{3, 4}));
  // Growing again continues from there, and the window keeps sliding.
  M.SetMaxSamples(3);
  // The window has room for 10 beside 3 and 4; 11 then pushes out 3. The sum is 25, and 25 / 3 is
  // cut to 8.
  M.Add(10);
  M.Add(11);
  EXPECT_EQ(Samples(M), (std::vector<uint64_t>{4, 10, 11}));
  EXPECT_EQ(M.GetMean(), 8u);
}

TEST(CalcMean, EdgeWindows) {
  TCalcMean Zero;  // never sized, or sized 0: stays empty
  Zero.Add(9);
  Zero.SetMaxSamples(0);
  Zero.Add(9);
  EXPECT_EQ(Zero.Count(), 0);
  EXPECT_EQ(Zero.GetMean(), 0u);
  EXPECT_EQ(Zero.GetMax(), 0u);

  TCalcMean Trunc;
  Trunc.SetMaxSamples(5);
  Trunc.Add(1);
  Trunc.Add(2);
  EXPECT_EQ(Trunc.GetMean(), 1u);  // truncated

  // The sum wraps in 64 bits, as specified; the maximum compares unsigned.
  TCalcMean Big;
  // UINT64_MAX + 3 wraps to 2, and 2 / 2 is 1.
  Big.SetMaxSamples(2);
  Big.Add(UINT64_MAX);
  Big.Add(3);
  EXPECT_EQ(Big.GetMean(), 1u);
  EXPECT_EQ(Big.GetMax(), UINT64_MAX);
}

TEST(CalcMean, LargeWindowKeepsRunningSumExact) {
  // A ring larger than the window (grown, then the window lowered above Count) must still slide right.
  TCalcMean M;
  // Three samples arrive under a window of 100, which then drops to 5 while only 3 are held, so
  // nothing is cut. After 999 the last five sum to 4985, a mean of 997.
  M.SetMaxSamples(100);
  for (uint64_t I = 0; I < 3; ++I) M.Add(I);
  M.SetMaxSamples(5);
  for (uint64_t I = 3; I < 1000; ++I) M.Add(I);
  EXPECT_EQ(Samples(M), (std::vector<uint64_t>{995, 996, 997, 998, 999}));
  EXPECT_EQ(M.GetMean(), 997u);
}

namespace {
class TSlowPoller : public TWaitableThread {
public:
  // Stop belongs in this destructor: by the time the base's runs, Passes and this Execute are
  // gone, and the thread may still be using them.
  ~TSlowPoller() override { Stop(); }
  std::atomic<int> Passes{0};

protected:
  void Execute() override {
    while (!Terminated()) {
      const uint64_t Start = SystemClock().TickCount();
      ++Passes;
      // The period is a minute. True means the wait was ended by Stop, so the loop is left.
      if (WaitForPeriod(Start, 60000)) break;
    }
  }
};
}  // namespace

TEST(WaitableThread, DestroyingAThreadOnALongPeriodReturnsAtOnce) {
  const auto T0 = std::chrono::steady_clock::now();
  {
    // One pass must have begun before the scope ends; otherwise the thread might be stopped before
    // it reaches its long wait.
    TSlowPoller P;
    P.Start();
    while (P.Passes == 0) std::this_thread::yield();
  }
  {
    // Its destructor calls Stop on a thread that never ran, which must return too.
    TSlowPoller NeverStarted;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - T0, std::chrono::seconds(10));
}

namespace {
// A poller that reports through the GUI thread once, then waits for its period.
class TReportingPoller : public TWaitableThread {
public:
  ~TReportingPoller() override { Stop(); }
  std::atomic<bool> Started{false};
  bool Reported = false;

protected:
  void Execute() override {
    Started = true;
    try {
      // The call is run by the GUI thread while this one waits. EAbort is caught so that a call
      // given up during a stop does not escape Execute.
      Synchronize([this] { Reported = true; });
    } catch (const EAbort&) {
    }
    WaitForPeriod(SystemClock().TickCount(), 60000);
  }
};
}  // namespace

TEST(WaitableThread, StoppingOnTheGuiThreadServesACallThePollerWaitsFor) {
  // Makes the test's own thread the GUI thread, so Stop below is called on the very thread the
  // poller is waiting for.
  GuiCallQueue().SetGuiThread(std::this_thread::get_id());
  std::atomic<bool> Stopped{false}, Rescued{false};
  {
    TReportingPoller P;
    P.Start();
    while (!P.Started) std::this_thread::yield();
    // Should Stop block on the poller, this runs the call instead, so the test fails rather than hangs.
    std::thread Watchdog([&] {
      // Waits up to 500 times 10 ms, about five seconds, and leaves early once Stop has returned.
      for (int I = 0; I < 500 && !Stopped; ++I) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!Stopped) {
        Rescued = true;
        GuiCallQueue().Process();
      }
    });
    // Nothing here calls Process before Stop, so Reported can only become true if Stop serves the
    // queue or the watchdog steps in. Rescued tells the two apart.
    P.Stop();
    Stopped = true;
    Watchdog.join();
    EXPECT_TRUE(P.Reported);
  }
  EXPECT_FALSE(Rescued);
  GuiCallQueue().SetGuiThread(std::thread::id());
}

TEST(RouterInfo, Validity) {
  // With the flag true, a nonzero address and an interface name are both needed; with it false
  // only the last text counts, and address and interface do not help.
  EXPECT_FALSE((TRouterInfo{true, 0x0101A8C0, "", "uuid"}.IsValid()));
  EXPECT_FALSE((TRouterInfo{true, 0, "eth0", ""}.IsValid()));
  EXPECT_TRUE((TRouterInfo{true, 0x0101A8C0, "eth0", ""}.IsValid()));
  EXPECT_TRUE((TRouterInfo{false, 0, "", "uuid:1"}.IsValid()));
  EXPECT_FALSE((TRouterInfo{false, 0x0101A8C0, "eth0", ""}.IsValid()));
}

TEST(UnitValue, SecondsAndBytes) {
  EXPECT_EQ((TUnitValue{2, 1}.ToSeconds()), 120u);
  EXPECT_EQ((TUnitValue{3, 2}.ToSeconds()), 10800u);
  // 4000000 hours are 14400000000 seconds, which leaves 1515098112 in 32 bits.
  EXPECT_EQ((TUnitValue{4000000, 2}.ToSeconds()), 4000000u * 3600u);  // wraps in 32 bits
  EXPECT_THROW((TUnitValue{1, 3}.ToSeconds()), EAssertionFailed);

  // VolumeMult is global and chooses the step between units: 1024 when 0, 1000 when 1. It is
  // restored so that later tests see their own value.
  const uint8_t Saved = VolumeMult;
  VolumeMult = 0;
  EXPECT_EQ((TUnitValue{1, 1}.ToBytes()), 1048576u);
  EXPECT_EQ((TUnitValue{5, 2}.ToBytes()), 5ull << 30);  // computed in 64 bits
  // Unit 3 is plain bytes, so the number comes back as it is under either step.
  EXPECT_EQ((TUnitValue{7, 3}.ToBytes()), 7u);
  VolumeMult = 1;
  EXPECT_EQ((TUnitValue{1, 1}.ToBytes()), 1000000u);
  EXPECT_THROW((TUnitValue{1, 4}.ToBytes()), EAssertionFailed);
  VolumeMult = Saved;
}

TEST(MainWindowClass, NameIsPrefixAndEightHexDigitsOfTheUpperCasedPath) {
  const std::string A = MainWindowClassNameFor("c:\\tools\\app.exe");
  EXPECT_EQ(A, MainWindowClassNameFor("C:\\TOOLS\\APP.EXE"));
  EXPECT_NE(A, MainWindowClassNameFor("C:\\OTHER\\APP.EXE"));
  ASSERT_EQ(A.size(), 16u + 8u);
  EXPECT_EQ(A.rfind("TMainTrafnixForm", 0), 0u);
  for (char C : A.substr(16)) EXPECT_TRUE((C >= '0' && C <= '9') || (C >= 'A' && C <= 'F')) << A;
  // "abc" upper-cases to the hash example's "ABC".
  EXPECT_EQ(MainWindowClassNameFor("abc"), "TMainTrafnixFormD8CA7FC3");
  EXPECT_EQ(GetMainWindowClassName(), GetMainWindowClassName());
}
