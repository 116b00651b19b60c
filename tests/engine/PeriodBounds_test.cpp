/*
 * Checks GetPeriodBounds, which turns a period type and a day into the first and last day of the
 * period around it. Days are whole day numbers, so bounds can be compared and stepped by one. The
 * results also depend on global settings for the week start, month start and clock offset, which
 * the tests change and a guard resets. Two tables fix single cases, a sweep over two years checks
 * the general rules, and the last test covers today's date, the locale and refused arguments.
 */
#include <gtest/gtest.h>

#include "common/DateTime.h"
#include "common/Exceptions.h"
#include "engine/PeriodBounds.h"
#include "engine/Settings.h"
#include "platform/FakeClock.h"
#include "platform/Locale.h"

namespace {

// Resets the settings in its destructor, so they are restored even when a failed ASSERT leaves the
// test early.
struct TSettingsGuard {
  ~TSettingsGuard() {
    WeekStartsOn = 0;
    MonthStartsOn = 1;
    TZOffSetMins = 0;
  }
};

int D(int Y, int M, int Day) { return EncodeDate(Y, M, Day); }

}  // namespace

TEST(PeriodBounds, Weeks) {
  TSettingsGuard G;
  // Start runs from 1 for Monday to 7 for Sunday.
  const struct {
    int Start;
    int Day;
    int First;
  } Cases[] = {
      {1, D(2024, 3, 17), D(2024, 3, 11)},  // Monday weeks, a Sunday: back to Monday
      {1, D(2024, 3, 11), D(2024, 3, 11)},
      {7, D(2024, 3, 13), D(2024, 3, 10)},  // Sunday weeks, a Wednesday
      {7, D(2024, 3, 17), D(2024, 3, 17)},  // Sunday weeks, a Sunday
      {3, D(2024, 3, 12), D(2024, 3, 6)},   // Wednesday weeks, a Tuesday: the week before
      {3, D(2024, 3, 13), D(2024, 3, 13)},
      {6, D(2024, 3, 1), D(2024, 2, 24)},
  };
  for (const auto& C : Cases) {
    WeekStartsOn = static_cast<uint8_t>(C.Start);
    int32_t S, E;
    GetPeriodBounds(ptWeek, S, E, C.Day);
    EXPECT_EQ(S, C.First) << C.Start << " " << C.Day;
    EXPECT_EQ(E, C.First + 6);
  }
}

TEST(PeriodBounds, Months) {
  TSettingsGuard G;
  // A start day that a month lacks moves to its last day, and a period ends the day before the
  // next start. With 31, February 2023 starts on the 28th, so the 27th still belongs to the period
  // from January 31 and is its last day.
  const struct {
    int Start;
    int Day;
    int First, Last;
  } Cases[] = {
      {1, D(2024, 2, 10), D(2024, 2, 1), D(2024, 2, 29)},
      {15, D(2024, 3, 10), D(2024, 2, 15), D(2024, 3, 14)},
      {15, D(2024, 3, 15), D(2024, 3, 15), D(2024, 4, 14)},
      {31, D(2023, 2, 27), D(2023, 1, 31), D(2023, 2, 27)},
      {31, D(2023, 2, 28), D(2023, 2, 28), D(2023, 3, 30)},
      {31, D(2023, 3, 1), D(2023, 2, 28), D(2023, 3, 30)},
      {31, D(2023, 4, 30), D(2023, 4, 30), D(2023, 5, 30)},
      {31, D(2024, 2, 29), D(2024, 2, 29), D(2024, 3, 30)},
      {1, D(2024, 12, 31), D(2024, 12, 1), D(2024, 12, 31)},
      {20, D(2024, 1, 5), D(2023, 12, 20), D(2024, 1, 19)},  // across the year
      {0, D(2024, 3, 10), D(2024, 3, 1), D(2024, 3, 31)},    // an unset start reads as the 1st
      {40, D(2024, 4, 10), D(2024, 3, 31), D(2024, 4, 29)},  // beyond 31 reads as 31
  };
  for (const auto& C : Cases) {
    MonthStartsOn = static_cast<uint8_t>(C.Start);
    int32_t S, E;
    GetPeriodBounds(ptMonth, S, E, C.Day);
    EXPECT_EQ(S, C.First) << C.Start << " " << C.Day;
    EXPECT_EQ(E, C.Last) << C.Start << " " << C.Day;
  }
}

TEST(PeriodBounds, EveryDayFallsInsideItsOwnPeriod) {
  TSettingsGuard G;
  for (int Start = 1; Start <= 31; ++Start) {
    MonthStartsOn = static_cast<uint8_t>(Start);
    // Maps the month start onto 1 to 7 so that each week start gets its turn: 6 gives 7, and 7
    // gives 1.
    WeekStartsOn = static_cast<uint8_t>(Start % 7 + 1);
    int32_t PrevEnd = 0;
    for (int Day = D(2023, 1, 1); Day <= D(2024, 12, 31); ++Day) {
      for (uint8_t Type : {ptDay, ptWeek, ptMonth, ptOneDay}) {
        int32_t S, E;
        GetPeriodBounds(Type, S, E, Day);
        ASSERT_LE(S, Day);
        ASSERT_GE(E, Day);
        if (Type == ptWeek) {
          // DayOfWeek counts from Sunday as 1, the setting from Monday as 1. Sunday becomes 7 and
          // the other days drop by one.
          ASSERT_EQ(DayOfWeek(S) == 1 ? 7 : DayOfWeek(S) - 1, WeekStartsOn);  // starts on its day
        }
        if (Type == ptMonth) {
          // Periods follow each other without a gap or an overlap.
          if (S == Day && PrevEnd != 0) {
            // PrevEnd was set by the day before, so it still holds the end of the previous period.
            // It is 0 only until the first month has been computed.
            ASSERT_EQ(PrevEnd, Day - 1) << Start;
          }
          PrevEnd = E;
        }
      }
    }
  }
}

TEST(PeriodBounds, TodayUnreadableLocaleAndBadArguments) {
  TSettingsGuard G;
  TFakeClock Clock(TLocalTime{2024, 3, 13, 23, 30});  // a Wednesday
  TScopedClock UseClock(Clock);
  TLocaleFormats F;
  F.FirstDayOfWeek = -1;  // the locale could not be read
  TFixedLocale L(F);
  SetLocale(&L);
  // 0 leaves the choice to the locale, which is unreadable here, and the week falls back to
  // Monday.
  WeekStartsOn = 0;
  int32_t S, E;
  GetPeriodBounds(ptWeek, S, E);
  EXPECT_EQ(S, D(2024, 3, 11));  // Monday
  // 23:30 plus 60 minutes is 00:30 on the 14th.
  TZOffSetMins = 60;             // today by the adjusted clock is Thursday
  GetPeriodBounds(ptDay, S, E);
  EXPECT_EQ(S, D(2024, 3, 14));
  // The locale counts from Monday as 0, one less than WeekStartsOn.
  F.FirstDayOfWeek = 6;  // Sunday
  TFixedLocale Sunday(F);
  SetLocale(&Sunday);
  GetPeriodBounds(ptWeek, S, E, D(2024, 3, 13));
  EXPECT_EQ(S, D(2024, 3, 10));
  SetLocale(nullptr);
  EXPECT_THROW(GetPeriodBounds(ptWeek, S, E, -1), EAssertionFailed);
  EXPECT_THROW(GetPeriodBounds(4, S, E, 1), EAssertionFailed);
}
