/*
 * Finds the inclusive first and last day of a day's period; month starts are cut to each month's
 * length, so consecutive periods meet without gap or overlap.
 */
#include "engine/PeriodBounds.h"

#include <algorithm>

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
  const int Wanted = std::clamp<int>(MonthStartsOn, 1, 31);
  return std::min(Wanted, DaysInMonth(Year, Month));
}

void Step(int& Year, int& Month, int By) {
  // Counting months from zero rolls the year over: January 2024 less one is 24287, giving 2023 and
  // month 12.
  const int M = Year * 12 + (Month - 1) + By;
  Year = M / 12;
  Month = M % 12 + 1;
}

}  // namespace

void GetPeriodBounds(uint8_t PeriodType, int32_t& StartDay, int32_t& EndDay, int32_t Day) {
  Assert(Day >= 0, "Quota", __LINE__);
  if (Day == 0) Day = DayNumberOf(GetAdjustedNow());
  switch (PeriodType) {
    case ptDay:
    case ptOneDay:
      StartDay = EndDay = Day;
      return;
    case ptWeek: {
      const int W = EffectiveWeekStart();
      const int E = DayOfWeek(Day) == 1 ? 7 : DayOfWeek(Day) - 1;  // Monday 1 ... Sunday 7
      const int Monday = Day - (E - 1);
      // A weekday before the start belongs to the week begun earlier: Wednesday (3) with W 7 gives
      // Monday - 1, a Sunday.
      StartDay = E < W ? Monday - 7 + W - 1 : Monday + W - 1;
      EndDay = StartDay + 6;
      return;
    }
    case ptMonth: {
      const TDateParts D = DecodeDate(Day);
      int Y = D.Year, M = D.Month;
      // With start day 31, 15 March falls in the period from the last of February to 30 March.
      if (D.Day < MonthStart(Y, M)) Step(Y, M, -1);
      StartDay = EncodeDate(Y, M, MonthStart(Y, M));
      Step(Y, M, 1);
      EndDay = EncodeDate(Y, M, MonthStart(Y, M)) - 1;
      return;
    }
    default:
      Assert(false, "Quota", __LINE__);
  }
}
