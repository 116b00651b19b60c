/*
 * Pins down date arithmetic in which a date is a count of days from 1899-12-30 and the time of day
 * is the fraction added to it. The cases gather at the edges: leap days, month ends, midnight and
 * days before zero. The last test reads the time from a fake clock, so it does not depend on the
 * real one.
 */
#include <gtest/gtest.h>

#include "common/DateTime.h"
#include "common/Exceptions.h"
#include "platform/FakeClock.h"

TEST(DateTime, DayNumbersRoundTrip) {
  // 1900-03-01 is day 61 because 1900 had no leap day: February 28 is day 60.
  struct { int Y, M, D, N; } Cases[] = {
      {1899, 12, 30, 0}, {1899, 12, 29, -1}, {1900, 1, 1, 2}, {1900, 3, 1, 61},
      {2000, 2, 29, 36585}, {2024, 12, 31, 45657}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(EncodeDate(C.Y, C.M, C.D), C.N) << C.Y << "-" << C.M << "-" << C.D;
    const TDateParts P = DecodeDate(C.N);
    // Packing the parts into one number, such as 20000229, compares all three at once.
    EXPECT_EQ(P.Year * 10000 + P.Month * 100 + P.Day, C.Y * 10000 + C.M * 100 + C.D);
  }
  // Every day of a few leap and common years decodes to itself.
  for (int N = EncodeDate(1999, 1, 1); N < EncodeDate(2005, 1, 1); ++N) {
    const TDateParts P = DecodeDate(N);
    // Stops at the first bad day, so one error does not repeat over some 2,200 days.
    ASSERT_EQ(EncodeDate(P.Year, P.Month, P.Day), N);
  }
}

TEST(DateTime, ImpossibleDatesAndTimesAreRefused) {
  int N;
  TDateTime T;
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, N));
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, N));  // not a leap year
  EXPECT_FALSE(TryEncodeDate(2023, 13, 1, N));
  EXPECT_FALSE(TryEncodeDate(2023, 4, 31, N));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, N));
  // Midnight at the end of a day is refused too, not taken as the next day's 0:00.
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, T));
  EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, T));
  EXPECT_THROW(EncodeDate(2023, 2, 30), Exception);
}

TEST(DateTime, SplitsDayAndTimeToTheMillisecond) {
  const TDateTime V = EncodeDateTime(2026, 12, 21, 23, 59, 59, 999);
  int Day;
  TTimeParts T;
  DecodeDateTime(V, Day, T);
  EXPECT_EQ(Day, EncodeDate(2026, 12, 21));
  EXPECT_EQ(T.Hour, 23);
  EXPECT_EQ(T.Minute, 59);
  EXPECT_EQ(T.Second, 59);
  EXPECT_EQ(T.Millisecond, 999);
  EXPECT_EQ(HourOf(EncodeDateTime(2026, 1, 1, 7, 0, 0)), 7);
  // A value a hair below midnight rounds to the next day, not to hour 24.
  DecodeDateTime(EncodeDate(2026, 1, 1) + 1 - 1e-10, Day, T);
  // 1e-10 of a day is 8.64 microseconds, less than half a millisecond, so rounding carries into
  // the next day.
  EXPECT_EQ(Day, EncodeDate(2026, 1, 2));
  EXPECT_EQ(T.Hour, 0);
}

TEST(DateTime, WeekdaysAndMonthSteps) {
  EXPECT_EQ(DayOfWeek(0), 7);                           // 1899-12-30, Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 21)), 2);    // Monday
  // A negative day number must still give 1 to 7, which a plain remainder would not.
  EXPECT_EQ(DayOfWeek(-1), 6);                          // Friday
  // A day the target month lacks becomes that month's last day: January 31 gives February 29 in
  // 2024, and 13 months back from March 31 gives February 28 in 2023.
  EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
  EXPECT_EQ(IncMonth(EncodeDate(2024, 3, 31), -13), EncodeDate(2023, 2, 28));
  EXPECT_EQ(IncMonth(EncodeDate(2024, 12, 15), 1), EncodeDate(2025, 1, 15));
}

TEST(DateTime, NowComesFromTheClockSeam) {
  TFakeClock Fake({2026, 12, 21, 13, 5, 7, 250});
  // Declared after Fake, so it is destroyed before the clock it refers to.
  TScopedClock Scope(Fake);
  EXPECT_EQ(Today(), EncodeDate(2026, 12, 21));
  EXPECT_DOUBLE_EQ(Now(), EncodeDateTime(2026, 12, 21, 13, 5, 7, 250));
}
