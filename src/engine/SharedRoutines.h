#pragma once
// Small routines of the engine that many parts share: the clock with the user's offset, the usage
// adjustment and the Windows user name.
#include <cstdint>
#include <string>

#include "common/DateTime.h"

// The local time now plus TZOffSetMins minutes; the day and hour of every usage row come from it.
TDateTime GetAdjustedNow();
// The hour index (day * 24 + hour) of a moment.
int32_t HourIndexOf(TDateTime Moment);
// The day of an hour index (rounding down for days before 1899-12-30).
int32_t DayOfHourIndex(int32_t HourIndex);

// Display side of UsageAdjustment: each value times the factor (halves to even, saturated), then
// exchanged when SwapInOut is on and Swap is true.
void ApplyUsageAdjustment(uint64_t& In, uint64_t& Out, bool Swap);
// Storage side, the inverse: divided by the factor (0 for a zero factor), then the same exchange.
void RemoveUsageAdjustment(uint64_t& In, uint64_t& Out, bool Swap);

// The Windows user name of the process; "Error" until the system has answered once.
std::string GetCurrentUserName();
