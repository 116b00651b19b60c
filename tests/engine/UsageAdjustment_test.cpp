/*
 * Checks the scaling of byte counts by a factor, with its rounding and limits, and the split of an
 * hour index into days. The factor and the in/out swap are globals that the adjusting functions
 * read, so the first test sets them before its calls and puts back 1.0 and false for later tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Settings.h"
#include "engine/SharedRoutines.h"

TEST(UsageAdjustment, ScalesRoundsToEvenSaturatesAndSwaps) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  // Remove divides where apply multiplies: 5 / 2.5 = 2. A zero factor gives 0 both ways, and NaN
  // leaves the count alone.
  const struct {
    double Factor;
    bool Remove;
    uint64_t In, ExpectedIn;
  } Cases[] = {
      {1.0, false, (uint64_t{1} << 60) + 1, (uint64_t{1} << 60) + 1},  // untouched, no trip through a double
      {1.0 + 1e-13, false, (uint64_t{1} << 60) + 1, (uint64_t{1} << 60) + 1},
      {2.5, false, 3, 8},  // 7.5 to the even neighbour
      {2.5, false, 1, 2},  // 2.5 likewise
      {2.5, true, 5, 2},
      {0.0, false, 123, 0},
      {0.0, true, 123, 0},
      {-2.0, false, 10, 0},  // a negative factor cannot make a negative count
      {1e30, false, 10, UINT64_MAX},
      {NaN, false, 10, 10},
  };
  for (const auto& C : Cases) {
    UsageAdjustment = C.Factor;
    uint64_t In = C.In, Out = 0;
    (C.Remove ? RemoveUsageAdjustment : ApplyUsageAdjustment)(In, Out, true);
    EXPECT_EQ(In, C.ExpectedIn) << C.Factor;
  }
  UsageAdjustment = 1.0;
  SwapInOut = true;
  uint64_t In = 1, Out = 2;
  ApplyUsageAdjustment(In, Out, false);
  EXPECT_EQ(In, 1u);
  ApplyUsageAdjustment(In, Out, true);
  EXPECT_EQ(In, 2u);
  RemoveUsageAdjustment(In, Out, true);
  EXPECT_EQ(In, 1u);
  SwapInOut = false;
}

TEST(HourIndex, DaysRoundDown) {
  // Division that truncates would put hour -1 in day 0 and hour -25 in day -1.
  const struct {
    int32_t Hour, Day;
  } Cases[] = {{0, 0}, {23, 0}, {24, 1}, {-1, -1}, {-24, -1}, {-25, -2}, {45366 * 24 + 10, 45366}};
  for (const auto& C : Cases) EXPECT_EQ(DayOfHourIndex(C.Hour), C.Day) << C.Hour;
  EXPECT_EQ(HourIndexOf(EncodeDateTime(2024, 3, 15, 10, 59, 59)), 45366 * 24 + 10);
}
