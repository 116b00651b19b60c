/*
 * Wall-clock local time comes from gettimeofday and the tick count from the steady clock, so
 * setting the system time moves the first but not the second.
 */
#include <sys/time.h>

#include <chrono>
#include <ctime>

#include "platform/Clock.h"

namespace {
class TPosixClock : public IClock {
public:
  TLocalTime LocalNow() const override {
    timeval Tv;
    gettimeofday(&Tv, nullptr);
    tm Tm;
    localtime_r(&Tv.tv_sec, &Tm);
    // tm counts years from 1900 and months from 0: March 2024 arrives as 124 and 2.
    return {Tm.tm_year + 1900, Tm.tm_mon + 1, Tm.tm_mday, Tm.tm_hour, Tm.tm_min, Tm.tm_sec,
            static_cast<int>(Tv.tv_usec / 1000)};
  }
  uint64_t TickCount() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};
}  // namespace

const IClock& SystemClock() {
  static const TPosixClock Instance;
  return Instance;
}
