/*
 * Finds the first and last day of the period around a day, working on plain day numbers.
 * GetPeriodBounds replaces day 0 by today and turns a false result of TryPeriodBoundsOf into an
 * exception. The settings are read anew on each call, so a changed week or month start applies at
 * once.
 */
#include "engine/PeriodBounds.h"

#include <algorithm>
#include <string>

#include "common/DateTime.h"
#include "common/Exceptions.h"
#include "engine/Settings.h"
#include "engine/SharedRoutines.h"
#include "platform/Locale.h"

int EffectiveWeekStart() {
  if (WeekStartsOn >= 1 && WeekStartsOn <= 7) return WeekStartsOn;
  const int Locale0 = Locale().Formats()->FirstDayOfWeek;  // 0 Monday ... 6 Sunday
  return Locale0 >= 0 && Locale0 <= 6 ? Locale0 + 1 : 1;
}

namespace {

// The start day of one month: MonthStartsOn, or the month's last day when it is shorter.
int MonthStart(int Year, int Month) {
  // A setting of 0 counts as 1 and 40 as 31; a wanted 31 gives 28 in February 2023.
  const int Wanted = std::clamp<int>(MonthStartsOn, 1, 31);
  return std::min(Wanted, DaysInMonth(Year, Month));
}

// Counts months from year 0, so year ends need no special case: January 2024 less one is 24287,
// which gives year 2023, month 12.
void Step(int& Year, int& Month, int By) {
  const int M = Year * 12 + (Month - 1) + By;
  Year = M / 12;
  Month = M % 12 + 1;
}

}  // namespace

bool TryPeriodBoundsOf(uint8_t PeriodType, int32_t Day, int32_t& StartDay, int32_t& EndDay) {
  int FirstDay = 0, LastDay = 0;
  TryEncodeDate(1, 1, 1, FirstDay);
  TryEncodeDate(9999, 12, 31, LastDay);
  if (Day < FirstDay || Day > LastDay) {
    // An unknown type must fail the assertion even when the day alone already decides the result.
    Assert(PeriodType <= ptOneDay, "Quota", __LINE__);
    return false;
  }
  switch (PeriodType) {
    case ptDay:
    case ptOneDay:
      StartDay = EndDay = Day;
      return true;
    case ptWeek: {
      const int W = EffectiveWeekStart();
      const int E = DayOfWeek(Day) == 1 ? 7 : DayOfWeek(Day) - 1;  // Monday 1 ... Sunday 7
      const int Monday = Day - (E - 1);
      // With a Sunday start (W 7), a Wednesday (E 3) goes back to the day before its Monday. With
      // W 3, a Friday (E 5) gives the Wednesday of the same week.
      StartDay = E < W ? Monday - 7 + W - 1 : Monday + W - 1;
      EndDay = StartDay + 6;
      return StartDay >= FirstDay && EndDay <= LastDay;
    }
    case ptMonth: {
      const TDateParts D = DecodeDate(Day);
      int Y = D.Year, M = D.Month;
      // With MonthStartsOn 31, 15 March 2023 lies before that month's start, so its period runs
      // from 28 February to 30 March, the day before the next start.
      if (D.Day < MonthStart(Y, M)) Step(Y, M, -1);
      int Start = 0, Next = 0;
      if (!TryEncodeDate(Y, M, MonthStart(Y, M), Start)) return false;
      Step(Y, M, 1);
      if (!TryEncodeDate(Y, M, MonthStart(Y, M), Next)) return false;
      StartDay = Start;
      EndDay = Next - 1;
      return true;
    }
    default:
      Assert(false, "Quota", __LINE__);
      return false;
  }
}

void GetPeriodBounds(uint8_t PeriodType, int32_t& StartDay, int32_t& EndDay, int32_t Day) {
  Assert(Day >= 0, "Quota", __LINE__);
  if (Day == 0) Day = DayNumberOf(GetAdjustedNow());
  if (!TryPeriodBoundsOf(PeriodType, Day, StartDay, EndDay))
    throw Exception("Invalid argument to date encode: day " + std::to_string(Day));
}
