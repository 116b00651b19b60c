#pragma once
// A clock the tests set by hand.
#include <atomic>

#include "platform/Clock.h"

class TFakeClock : public IClock {
public:
  explicit TFakeClock(TLocalTime Now = {}) : FNow(Now) {}
  TLocalTime LocalNow() const override { return FNow; }
  uint64_t TickCount() const override { return FTicks.load(); }
  void Set(TLocalTime Now) { FNow = Now; }
  void Advance(uint64_t Milliseconds) { FTicks += Milliseconds; }

private:
  TLocalTime FNow;
  std::atomic<uint64_t> FTicks{0};
};

// Installs a clock for the life of a scope.
class TScopedClock {
public:
  explicit TScopedClock(const IClock& C) { SetClock(&C); }
  ~TScopedClock() { SetClock(nullptr); }
  TScopedClock(const TScopedClock&) = delete;
  TScopedClock& operator=(const TScopedClock&) = delete;
};
