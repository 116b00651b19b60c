#pragma once
// The one period arithmetic of the program: the first and last day of the day, week or month that
// holds a day, by the settings WeekStartsOn and MonthStartsOn.
#include <cstdint>

enum TPeriodType : uint8_t { ptDay = 0, ptWeek = 1, ptMonth = 2, ptOneDay = 3 };

// Day 0 is today by the adjusted clock; a negative day or an unknown type fails an assertion, a
// period outside the calendar raises the date error.
void GetPeriodBounds(uint8_t PeriodType, int32_t& StartDay, int32_t& EndDay, int32_t Day = 0);
// The period that holds Day itself, whatever day it is; false when the period does not lie within
// the calendar (years 1 to 9999). An unknown type fails an assertion.
bool TryPeriodBoundsOf(uint8_t PeriodType, int32_t Day, int32_t& StartDay, int32_t& EndDay);

// The first day of the week, 1 Monday ... 7 Sunday: WeekStartsOn, or the locale's first day when
// the setting holds no valid day, or Monday when the locale cannot say either.
int EffectiveWeekStart();
