#pragma once
// The percentage bar's values and the figures it is drawn from, apart from its window.
#include <cstdint>

#include "common/Exceptions.h"

// A property set to a value its other properties forbid.
class EInvalidOperation : public Exception {
public:
  using Exception::Exception;
};

class TGaugeValues {
public:
  int32_t MinValue() const { return FMinValue; }
  int32_t MaxValue() const { return FMaxValue; }
  int32_t Progress() const { return FProgress; }
  // Each returns true when the bar must be painted again. Loading skips the order check between the
  // two bounds, as they are set one after the other.
  bool SetMinValue(int32_t Value, bool Loading = false);
  bool SetMaxValue(int32_t Value, bool Loading = false);
  // Kept within MinValue ... MaxValue; a repaint only when the shown percentage changes.
  bool SetProgress(int32_t Value);
  // (Progress - MinValue) * 100 / (MaxValue - MinValue), truncated; 0 for an empty range.
  int Percent() const;

private:
  int32_t FMinValue = 0, FMaxValue = 100, FProgress = 0;
};

// The widths of the bar and of the period band over a paint area Width pixels wide: truncated, at
// most Width.
struct TGaugeWidths {
  int Bar = 0;
  int Band = 0;
};
TGaugeWidths GaugeWidths(int Width, int Percent, int PeriodPercent);
