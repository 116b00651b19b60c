#include "engine/SharedRoutines.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "engine/Settings.h"
#include "platform/UserName.h"

TDateTime GetAdjustedNow() { return Now() + TZOffSetMins * 60.0 / SecsPerDay; }

int32_t HourIndexOf(TDateTime Moment) {
  int Day;
  TTimeParts T;
  DecodeDateTime(Moment, Day, T);
  return Day * 24 + T.Hour;
}

int32_t DayOfHourIndex(int32_t HourIndex) {
  return HourIndex >= 0 ? HourIndex / 24 : -((-(HourIndex + 1)) / 24) - 1;
}

namespace {

enum TFactorKind { fkOne, fkZero, fkOther };

TFactorKind FactorKind(double F) {
  if (std::isnan(F)) return fkOne;  // an unreadable factor corrects nothing
  if (std::fabs(F) <= 1e-12) return fkZero;
  const double Smaller = std::min(std::fabs(F), 1.0);
  return std::fabs(F - 1.0) <= std::max(1e-12, 1e-12 * Smaller) ? fkOne : fkOther;
}

// To the nearest integer with halves to even, saturated to the unsigned range.
uint64_t ToCount(double V) {
  if (!(V > 0)) return 0;
  if (V >= 18446744073709551615.0) return UINT64_MAX;
  return static_cast<uint64_t>(std::nearbyint(V));
}

void Scale(uint64_t& In, uint64_t& Out, bool Swap, bool Divide) {
  const double F = UsageAdjustment;
  switch (FactorKind(F)) {
    case fkOne:
      break;
    case fkZero:
      In = Out = 0;
      break;
    case fkOther:
      In = ToCount(Divide ? static_cast<double>(In) / F : static_cast<double>(In) * F);
      Out = ToCount(Divide ? static_cast<double>(Out) / F : static_cast<double>(Out) * F);
      break;
  }
  if (SwapInOut && Swap) std::swap(In, Out);
}

std::mutex UserNameLock;
std::string CachedUserName = "Error";
bool UserNameKnown = false;

}  // namespace

void ApplyUsageAdjustment(uint64_t& In, uint64_t& Out, bool Swap) { Scale(In, Out, Swap, false); }
void RemoveUsageAdjustment(uint64_t& In, uint64_t& Out, bool Swap) { Scale(In, Out, Swap, true); }

// The name of a process does not change: asked until the system answers once, then kept.
std::string GetCurrentUserName() {
  std::lock_guard<std::mutex> L(UserNameLock);
  if (!UserNameKnown) {
    std::string Name;
    if (SystemUserName(Name)) {
      CachedUserName = Name;
      UserNameKnown = true;
    }
  }
  return CachedUserName;
}
