/*
 * Does the rounded 64-bit scaling and supplies the resolution it is scaled by: an atomic override
 * when that is not 0, else the system's value, cached at first use.
 */
#include "ui/HighDPI.h"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<int> PixelsPerInchOverride{0};
}

// The platform's part.
int SystemPixelsPerInch();

int32_t MulDivRound(int32_t Number, int32_t Numerator, int32_t Denominator) {
  if (Denominator == 0) return -1;
  const int64_t P = int64_t(Number) * Numerator;
  const int64_t D = Denominator;
  // Adding half the divisor to the magnitude rounds halves away from zero: -3 × 1 ÷ 2 gives (3 +
  // 1) / 2 = 2, and the sign makes it -2.
  const int64_t Abs = (std::llabs(P) + std::llabs(D) / 2) / std::llabs(D);
  const int64_t R = (P < 0) != (D < 0) ? -Abs : Abs;
  if (R > INT32_MAX || R < INT32_MIN) return -1;
  return static_cast<int32_t>(R);
}

int ScreenPixelsPerInch() {
  const int O = PixelsPerInchOverride.load();
  if (O) return O;
  static const int System = SystemPixelsPerInch();
  return System;
}

void SetScreenPixelsPerInch(int Value) { PixelsPerInchOverride.store(Value); }

int32_t ScaleByDPIAt(int32_t Value, int PixelsPerInch) { return MulDivRound(Value, PixelsPerInch, 96); }
int32_t ScaleByDPI(int32_t Value) { return ScaleByDPIAt(Value, ScreenPixelsPerInch()); }

TImageOffset CentredImageOffset(int OldWidth, int OldHeight, int NewWidth, int NewHeight) {
  // Each size is halved before subtracting: 17 in 20 gives 10 - 8 = 2, not half of 3.
  return {NewWidth / 2 - OldWidth / 2, NewHeight / 2 - OldHeight / 2};
}
