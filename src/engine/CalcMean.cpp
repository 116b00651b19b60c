/*
 * Keeps a window of samples in a ring whose oldest entry sits at FHead. Add grows the ring in
 * steps until the window is reached, then overwrites, adjusting FSum so that the mean needs no
 * loop; GetMax scans the window. The window starts at 0, so SetMaxSamples must come before Add
 * stores anything.
 */
#include "engine/CalcMean.h"

#include <algorithm>

#include "common/Exceptions.h"

void TCalcMean::Reserve(int Capacity) {
  if (Capacity <= static_cast<int>(FRing.size())) return;
  std::vector<uint64_t> Ring(static_cast<size_t>(Capacity));
  // Copying in arrival order puts the oldest at 0, so FHead restarts there.
  for (int I = 0; I < FCount; ++I) Ring[I] = (*this)[I];
  FRing = std::move(Ring);
  FHead = 0;
}

void TCalcMean::Add(uint64_t Sample) {
  if (FMaxSamples <= 0) return;  // a window of 0 stays empty
  if (FCount < FMaxSamples) {
    // For a window of 20 the ring grows to 8, 16, then 20.
    if (FCount == static_cast<int>(FRing.size()))
      Reserve(std::min<int64_t>(FMaxSamples, std::max<int64_t>(8, int64_t(FCount) * 2)));
    FRing[(FHead + FCount) % FRing.size()] = Sample;
    ++FCount;
  } else {
    // Full: drop the oldest, then append (the ring may be larger than the window).
    const int Size = static_cast<int>(FRing.size());
    FSum -= FRing[FHead];
    FHead = (FHead + 1) % Size;
    // With Size and FCount 3, FHead moving from 2 to 0 puts the sample in slot 2, just vacated.
    FRing[(FHead + FCount - 1) % Size] = Sample;
  }
  FSum += Sample;
}

void TCalcMean::Clear() {
  FCount = 0;
  FHead = 0;
  FSum = 0;
}

uint64_t TCalcMean::operator[](int I) const {
  TFX_ASSERT(I >= 0 && I < FCount);
  return FRing[(FHead + I) % FRing.size()];
}

uint64_t TCalcMean::GetMean() const { return FCount == 0 ? 0 : FSum / static_cast<uint64_t>(FCount); }

uint64_t TCalcMean::GetMax() const {
  uint64_t M = 0;
  for (int I = 0; I < FCount; ++I) M = std::max(M, (*this)[I]);
  return M;
}

void TCalcMean::SetMaxSamples(int32_t Value) {
  FMaxSamples = Value;
  const int Keep = std::max(0, Value);
  if (Keep >= FCount) return;
  // Keep the oldest Keep samples; recompute the sum from them.
  std::vector<uint64_t> Ring(static_cast<size_t>(Keep));
  uint64_t Sum = 0;
  for (int I = 0; I < Keep; ++I) Sum += Ring[I] = (*this)[I];
  FRing = std::move(Ring);
  FHead = 0;
  FCount = Keep;
  FSum = Sum;
}
