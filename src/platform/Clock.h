#pragma once
// The clock seam: local wall-clock time from the system, or from a test.
#include <cstdint>

struct TLocalTime {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

class IClock {
public:
  virtual ~IClock() = default;
  virtual TLocalTime LocalNow() const = 0;
  // A monotonic millisecond counter for measuring intervals.
  virtual uint64_t TickCount() const = 0;
};

// The process's clock: the system's unless a test installed another.
const IClock& Clock();
// Installs Override (not owned) as the process's clock; nullptr restores the system clock.
void SetClock(const IClock* Override);
const IClock& SystemClock();
