/*
 * Runs timers on a real message loop: a tick reaches its handler only while this thread dispatches
 * messages, which PumpUntil does for both tests.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <exception>
#include <functional>

#include "common/Barrier.h"
#include "common/Exceptions.h"
#include "engine/ConnectionTables.h"
#include "engine/RepeatingTimer.h"

namespace {
// Runs this thread's message loop until Done holds or Timeout milliseconds have passed.
bool PumpUntil(const std::function<bool()>& Done, ULONGLONG Timeout = 2000) {
  const ULONGLONG Deadline = GetTickCount64() + Timeout;
  while (!Done()) {
    if (GetTickCount64() > Deadline) return false;
    MSG Msg;
    while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&Msg);
    // Sleeps until a message arrives or 10 ms pass, so the loop neither spins nor goes long
    // without testing Done and the deadline.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}
}  // namespace

TEST(RepeatingTimerWin32, FiresFromTheMessageLoopUntilFreedAndSurvivesAFailingHandler) {
  int Failures = 0;
  SetExceptionHandler([&](std::exception_ptr) { ++Failures; });
  int Calls = 0;
  auto Timer = std::make_unique<TRepeatingTimer>(10, [&] {
    if (++Calls == 1) throw Exception("first pass fails");
  });
  EXPECT_TRUE(PumpUntil([&] { return Calls >= 3; }));
  // The first call threw and two more followed, so the exception went to the handler without
  // stopping the timer.
  EXPECT_EQ(Failures, 1);
  Timer.reset();
  const int AtFree = Calls;
  PumpUntil([] { return false; }, 200);  // twenty intervals without the timer
  EXPECT_EQ(Calls, AtFree);
  // The handler refers to the local Failures and must not outlive it.
  SetExceptionHandler(nullptr);
}

TEST(RepeatingTimerWin32, TableTimerSamplesItsEntries) {
  TTcpConnectionTable Table(10);
  const TTcpConnectionKey Key{TIPAddr(StrToIPv4("10.0.0.1")), 1, TIPAddr(StrToIPv4("10.0.0.2")), 2};
  AddConnectionTraffic(Table, Key, 100, 0);
  // Nothing here samples the table directly; 100 appears only once a tick has done so.
  EXPECT_TRUE(PumpUntil([&] {
    TTableLock L(Table);
    return Table.Find(Key)->PrevBytesIn() == 100;
  }));
}
