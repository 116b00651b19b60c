#pragma once
// TDateTime: days since 1899-12-30 in local time, the fraction being the time of day. A day number is
// the integer part; an hour index is day * 24 + hour.
#include <cstdint>

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;
constexpr int SecsPerDay = 86400;

struct TDateParts {
  int Year = 0, Month = 0, Day = 0;
};
struct TTimeParts {
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

bool IsLeapYear(int Year);
int DaysInMonth(int Year, int Month);  // 0 for a month outside 1..12

// Day numbers of calendar dates (proleptic Gregorian, years 1..9999).
bool TryEncodeDate(int Year, int Month, int Day, int& DayNumber);
int EncodeDate(int Year, int Month, int Day);  // raises Exception for an impossible date
TDateParts DecodeDate(int DayNumber);

bool TryEncodeTime(int Hour, int Minute, int Second, int Millisecond, TDateTime& Time);
TDateTime EncodeTime(int Hour, int Minute, int Second, int Millisecond);
// Splits a value into its day number and time of day, rounding to the millisecond.
void DecodeDateTime(TDateTime Value, int& DayNumber, TTimeParts& Time);
TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second,
                         int Millisecond = 0);

int DayNumberOf(TDateTime Value);
int HourOf(TDateTime Value);
// 1 Sunday ... 7 Saturday.
int DayOfWeek(int DayNumber);
// The same day of the month Months later, clamped to the end of a shorter month.
int IncMonth(int DayNumber, int Months);

// The current local time from the platform clock.
TDateTime Now();
int Today();
