#pragma once
// The one period arithmetic of the program: the first and last day of the day, week or month that
// holds a day, by the settings WeekStartsOn and MonthStartsOn.
#include <cstdint>

enum TPeriodType : uint8_t { ptDay = 0, ptWeek = 1, ptMonth = 2, ptOneDay = 3 };

// Day 0 is today by the adjusted clock; a negative day or an unknown type fails an assertion.
void GetPeriodBounds(uint8_t PeriodType, int32_t& StartDay, int32_t& EndDay, int32_t Day = 0);

// The first day of the week, 1 Monday ... 7 Sunday: WeekStartsOn, or the locale's first day when
// the setting holds no valid day, or Monday when the locale cannot say either.
int EffectiveWeekStart();
