#include <gtest/gtest.h>

#include <limits>

#include "engine/Settings.h"
#include "engine/UsageAdjustment.h"

TEST(UsageAdjustment, RoundsHalvesToEvenAndSaturates) {
  const double SavedFactor = UsageAdjustment;
  const bool SavedSwap = SwapInOut;
  const uint64_t Big = (uint64_t(1) << 53) + 1;  // not a double: factor 1 must not touch it
  const struct {
    double Factor;
    uint64_t In, Out, ShownIn, ShownOut, StoredIn, StoredOut;  // Stored: RemoveUsageAdjustment of In/Out
  } Cases[] = {
      {1.0, Big, 7, Big, 7, Big, 7},
      {0.5, 3, 5, 2, 2, 6, 10},
      {2.0, 3, 5, 6, 10, 2, 2},  // 1.5 and 2.5 both round to 2
      {0.0, 3, 5, 0, 0, 0, 0},
      {-1.0, 3, 5, 0, 0, 0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 3, 5, 3, 5, 3, 5},
      {std::numeric_limits<double>::infinity(), UINT64_MAX / 2, 1, UINT64_MAX, 1000000, 9223372036855, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Factor);
    UsageAdjustment = C.Factor;
    uint64_t In = C.In, Out = C.Out;
    ApplyUsageAdjustment(In, Out, true);
    EXPECT_EQ(In, C.ShownIn);
    EXPECT_EQ(Out, C.ShownOut);
    In = C.In, Out = C.Out;
    RemoveUsageAdjustment(In, Out, true);
    EXPECT_EQ(In, C.StoredIn);
    EXPECT_EQ(Out, C.StoredOut);
  }
  // The swap follows the setting only where the caller allows it.
  UsageAdjustment = 1.0;
  SwapInOut = true;
  uint64_t In = 1, Out = 2;
  ApplyUsageAdjustment(In, Out, false);
  EXPECT_EQ(In, 1u);
  ApplyUsageAdjustment(In, Out, true);
  EXPECT_EQ(In, 2u);
  UsageAdjustment = SavedFactor;
  SwapInOut = SavedSwap;
}
