/*
 * Keeps a position between two bounds and turns it into a percentage and pixel widths. The bound
 * setters report a changed bound and drag the position along, while SetProgress reports only a
 * change in what Percent returns.
 */
#include "stats/GaugeValues.h"

#include <algorithm>
#include <limits>

#include "common/Format.h"
#include "common/Language.h"

namespace {
constexpr int32_t Lowest = -std::numeric_limits<int32_t>::max();  // -2147483647
constexpr int32_t Highest = std::numeric_limits<int32_t>::max();

[[noreturn]] void OutOfRange(int32_t Low, int32_t High) {
  throw EInvalidOperation(TranslateFormat("Value must be between %d and %d", Low, High));
}
}  // namespace

bool TGaugeValues::SetMinValue(int32_t Value, bool Loading) {
  if (Value == FMinValue) return false;
  if (!Loading && Value > FMaxValue) OutOfRange(Lowest, FMaxValue - 1);
  FMinValue = Value;
  // A minimum raised past the position lifts it: at 10 in 0 ... 100, a minimum of 20 moves it to
  // 20.
  FProgress = std::max(FProgress, Value);
  return true;
}

bool TGaugeValues::SetMaxValue(int32_t Value, bool Loading) {
  if (Value == FMaxValue) return false;
  if (!Loading && Value < FMinValue) OutOfRange(FMinValue + 1, Highest);
  FMaxValue = Value;
  FProgress = std::min(FProgress, Value);
  return true;
}

bool TGaugeValues::SetProgress(int32_t Value) {
  // In a range of 0 ... 1000, going from 501 to 509 stores 509 but returns false, as both give 50.
  const int Before = Percent();
  // A loaded pair of bounds may still be crossed; the lower one wins then.
  FProgress = std::max(FMinValue, std::min(Value, FMaxValue));
  return Percent() != Before;
}

int TGaugeValues::Percent() const {
  if (FMaxValue == FMinValue) return 0;
  // In 64 bits: the span of two 32-bit values times 100 does not fit in 32.
  return static_cast<int>((static_cast<int64_t>(FProgress) - FMinValue) * 100 /
                          (static_cast<int64_t>(FMaxValue) - FMinValue));
}

TGaugeWidths GaugeWidths(int Width, int Percent, int PeriodPercent) {
  auto Part = [Width](int P) {
    // A percentage over 100 is cut to the full width: 200 pixels at 150 give 300, then 200.
    const int64_t W = static_cast<int64_t>(Width) * P / 100;
    return static_cast<int>(std::min<int64_t>(W, Width));
  };
  return {Part(Percent), Part(PeriodPercent)};
}
