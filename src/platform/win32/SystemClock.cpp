/*
 * Reads local time and the milliseconds since system start; the 64-bit count does not wrap after
 * 49.7 days as a 32-bit one would.
 */
#include <windows.h>

#include "platform/Clock.h"

namespace {
class TWin32Clock : public IClock {
public:
  TLocalTime LocalNow() const override {
    SYSTEMTIME St;
    GetLocalTime(&St);
    return {St.wYear, St.wMonth, St.wDay, St.wHour, St.wMinute, St.wSecond, St.wMilliseconds};
  }
  uint64_t TickCount() const override { return GetTickCount64(); }
};
}  // namespace

const IClock& SystemClock() {
  static const TWin32Clock Instance;
  return Instance;
}
