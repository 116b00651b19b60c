/*
 * Checks a multiply-divide that rounds to nearest, pixel scaling relative to 96 per inch, and
 * image centring.
 */
#include <gtest/gtest.h>

#include "ui/HighDPI.h"

// Halves round away from zero, so 5*1/2 gives 3; a zero divisor or an overflowing result gives -1.
TEST(HighDPI, MulDivRoundsLikeTheSystem) {
  struct TCase {
    int32_t N, Num, Den, Expected;
  } Cases[] = {{16, 144, 96, 24}, {5, 1, 2, 3}, {-5, 1, 2, -3}, {5, -1, 2, -3}, {7, 3, 4, 5},
               {1, 1, 0, -1},    {INT32_MAX, 2, 1, -1}, {INT32_MAX, 2, 2, INT32_MAX}, {5, 1, -2, -3}};
  for (const auto& C : Cases) EXPECT_EQ(MulDivRound(C.N, C.Num, C.Den), C.Expected) << C.N << "*" << C.Num << "/" << C.Den;
}

TEST(HighDPI, ScalesFrom96PixelsPerInch) {
  EXPECT_EQ(ScaleByDPIAt(16, 144), 24);
  EXPECT_EQ(ScaleByDPIAt(16, 96), 16);
  EXPECT_EQ(ScaleByDPIAt(290, 120), 363);  // 362.5 away from zero
  // ScaleByDPI reads this shared density.
  SetScreenPixelsPerInch(144);
  EXPECT_EQ(ScaleByDPI(16), 24);
  SetScreenPixelsPerInch(0);
  const TImageOffset O = CentredImageOffset(16, 16, 24, 24);
  EXPECT_EQ(O.X, 4);
  EXPECT_EQ(O.Y, 4);
}
