/*
 * Converts between calendar dates, times of day and TDateTime values, using integer arithmetic for
 * the dates. The Try functions check the ranges and report failure, and the plain encoders raise
 * an exception instead. Splitting a value goes through DecodeDateTime, so the day and the hour
 * derived from it round alike. Now and Today read the installed clock.
 */
#include "common/DateTime.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/Exceptions.h"
#include "platform/Clock.h"

namespace {

// Days from 0001-01-01 (day 1) to 1899-12-30.
constexpr int DateDelta = 693594;

int64_t DaysBeforeYear(int Year) {
  const int64_t Y = Year - 1;
  // One leap day every 4 years, less the centuries, plus every 400th year. For 2024 this gives
  // 738885 days, so 2024-01-01 is day number 738886 - 693594 = 45292.
  return Y * 365 + Y / 4 - Y / 100 + Y / 400;
}

}  // namespace

bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

int DaysInMonth(int Year, int Month) {
  static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12) return 0;
  return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

bool TryEncodeDate(int Year, int Month, int Day, int& DayNumber) {
  // A month outside 1..12 is caught here too, because DaysInMonth then gives 0 and any day exceeds
  // it. DayNumber is left untouched on failure.
  if (Year < 1 || Year > 9999 || Day < 1 || Day > DaysInMonth(Year, Month)) return false;
  int64_t N = DaysBeforeYear(Year);
  for (int M = 1; M < Month; ++M) N += DaysInMonth(Year, M);
  N += Day;
  DayNumber = static_cast<int>(N - DateDelta);
  return true;
}

int EncodeDate(int Year, int Month, int Day) {
  int N;
  if (!TryEncodeDate(Year, Month, Day, N))
    throw Exception("Invalid argument to date encode: " + std::to_string(Year) + "-" +
                    std::to_string(Month) + "-" + std::to_string(Day));
  return N;
}

TDateParts DecodeDate(int DayNumber) {
  // Civil-from-days on an epoch of 0000-03-01, valid for every day number the program sees.
  int64_t Z = static_cast<int64_t>(DayNumber) + DateDelta - 1 + 306;  // days since 0000-03-01
  // An era is 400 years, or 146097 days. The adjustment for negative Z makes the division round
  // down, so Doe stays within 0..146096.
  const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const int64_t Doe = Z - Era * 146097;
  const int64_t Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
  const int64_t Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
  // Years start in March, which puts the leap day last, and months then follow a pattern of 153
  // days per five months. Day 45292 has Doe 8706, Yoe 23 and Doy 306, so Mp is 10: January 1, with
  // the year raised from 2023 to 2024.
  const int64_t Mp = (5 * Doy + 2) / 153;
  TDateParts P;
  P.Day = static_cast<int>(Doy - (153 * Mp + 2) / 5 + 1);
  P.Month = static_cast<int>(Mp < 10 ? Mp + 3 : Mp - 9);
  P.Year = static_cast<int>(Yoe + Era * 400 + (P.Month <= 2 ? 1 : 0));
  return P;
}

bool TryEncodeTime(int Hour, int Minute, int Second, int Millisecond, TDateTime& Time) {
  if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 ||
      Millisecond < 0 || Millisecond > 999)
    return false;
  Time = ((Hour * 3600.0 + Minute * 60.0 + Second) * 1000.0 + Millisecond) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(int Hour, int Minute, int Second, int Millisecond) {
  TDateTime T;
  if (!TryEncodeTime(Hour, Minute, Second, Millisecond, T)) throw Exception("Invalid argument to time encode");
  return T;
}

void DecodeDateTime(TDateTime Value, int& DayNumber, TTimeParts& Time) {
  // Whole milliseconds since the epoch; negative values count the time of day forward from the day
  // as Delphi does (the fraction's magnitude is the time of day).
  const double Day = std::trunc(Value);
  int64_t Ms = std::llround(std::fabs(Value - Day) * MSecsPerDay);
  int64_t D = static_cast<int64_t>(Day);
  // Rounding can fill up a whole day, which must carry over or the hour would be 24. The carry
  // moves away from zero: 1.9999999999 becomes day 2 at 0:00, and -1.9999999999 becomes day -2.
  if (Ms >= static_cast<int64_t>(MSecsPerDay)) {
    Ms -= static_cast<int64_t>(MSecsPerDay);
    D += Value < 0 ? -1 : 1;
  }
  DayNumber = static_cast<int>(D);
  Time.Hour = static_cast<int>(Ms / 3600000);
  Time.Minute = static_cast<int>(Ms / 60000 % 60);
  Time.Second = static_cast<int>(Ms / 1000 % 60);
  Time.Millisecond = static_cast<int>(Ms % 1000);
}

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, int Millisecond) {
  return EncodeDate(Year, Month, Day) + EncodeTime(Hour, Minute, Second, Millisecond);
}

int DayNumberOf(TDateTime Value) {
  int D;
  TTimeParts T;
  DecodeDateTime(Value, D, T);
  return D;
}

// A time less than half a millisecond before midnight rounds up and gives hour 0, matching the
// next day from DayNumberOf.
int HourOf(TDateTime Value) {
  int D;
  TTimeParts T;
  DecodeDateTime(Value, D, T);
  return T.Hour;
}

// The remainder of a negative day lies in -6..0, so 13 is added to keep the sum positive. Day
// 45292 leaves 2, then 15 % 7 + 1 = 2, a Monday.
int DayOfWeek(int DayNumber) {
  // Day 0 (1899-12-30) was a Saturday.
  return ((DayNumber % 7) + 13) % 7 + 1;
}

int IncMonth(int DayNumber, int Months) {
  const TDateParts P = DecodeDate(DayNumber);
  // Months are counted from year 0, so year ends need no special case and Months may be negative.
  // January 31, 2024 plus one month gives 24289, which is month 2 of 2024, and the day is cut to
  // 29. A result outside years 1..9999 raises an exception in EncodeDate.
  int64_t Total = static_cast<int64_t>(P.Year) * 12 + (P.Month - 1) + Months;
  const int Year = static_cast<int>(Total / 12);
  const int Month = static_cast<int>(Total % 12) + 1;
  const int Day = std::min(P.Day, DaysInMonth(Year, Month));
  return EncodeDate(Year, Month, Day);
}

TDateTime Now() {
  // One reading supplies both date and time, so they cannot fall on different sides of midnight.
  const TLocalTime T = Clock().LocalNow();
  return EncodeDateTime(T.Year, T.Month, T.Day, T.Hour, T.Minute, T.Second, T.Millisecond);
}

int Today() {
  const TLocalTime T = Clock().LocalNow();
  return EncodeDate(T.Year, T.Month, T.Day);
}
