#include "engine/UsageAdjustment.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Settings.h"

namespace {

constexpr double Epsilon = 1e-12;
// A stored factor can be anything; beyond this it is surely a typing error, and it keeps the
// products finite.
constexpr double MaxFactor = 1e6;

// NaN means "no adjustment"; negative means nothing counts.
double EffectiveFactor() {
  const double F = UsageAdjustment;
  if (std::isnan(F)) return 1.0;
  return std::clamp(F, 0.0, MaxFactor);
}

bool IsOne(double F) { return std::fabs(F - 1.0) <= std::max(Epsilon, Epsilon * std::min(std::fabs(F), 1.0)); }
bool IsZero(double F) { return std::fabs(F) <= Epsilon; }

// Nearest integer, halves to even (the default rounding mode), saturated to the unsigned range.
uint64_t ToUnsigned(double V) {
  if (!(V > 0)) return 0;
  const double R = std::nearbyint(V);
  if (R >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<uint64_t>(R);
}

void SwapIf(uint64_t& In, uint64_t& Out, bool Swap) {
  if (Swap && SwapInOut) std::swap(In, Out);
}

}  // namespace

void ApplyUsageAdjustment(uint64_t& In, uint64_t& Out, bool Swap) {
  const double F = EffectiveFactor();
  if (!IsOne(F)) {
    In = ToUnsigned(static_cast<double>(In) * F);
    Out = ToUnsigned(static_cast<double>(Out) * F);
  }
  SwapIf(In, Out, Swap);
}

void RemoveUsageAdjustment(uint64_t& In, uint64_t& Out, bool Swap) {
  const double F = EffectiveFactor();
  if (!IsOne(F)) {
    if (IsZero(F)) {
      In = Out = 0;
    } else {
      In = ToUnsigned(static_cast<double>(In) / F);
      Out = ToUnsigned(static_cast<double>(Out) / F);
    }
  }
  SwapIf(In, Out, Swap);
}
