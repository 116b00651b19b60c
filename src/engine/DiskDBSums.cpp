// Period sums of the usage rows, with the pending totals that the query admits.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "common/DateTime.h"
#include "common/FormatDateTime.h"
#include "engine/DiskDB.h"
#include "engine/PeriodBounds.h"
#include "engine/Settings.h"
#include "engine/SharedRoutines.h"
#include "engine/UnitFormat.h"
#include "platform/Locale.h"

namespace {

// Rounds down for negative A as well, where plain division rounds toward zero: -1 by 32 gives -1,
// not 0. That agrees with the >> 5 that numbers the blocks in the summary tables. B must be
// positive.
int64_t FloorDiv(int64_t A, int64_t B) { return A >= 0 ? A / B : -((-A + B - 1) / B); }

THourStatus StatusOfText(const std::string& S) {
  if (S.empty()) return hsIgnoreHour;  // an hour missing from the map never counts, as in the views
  Assert(S.size() == 1, "Main", 5748);  // unknown status returned
  THourStatus Status = hsIgnoreHour;
  // This call also does the conversion: it fills Status, so the expression must be evaluated even
  // where checks are of no interest.
  Assert(HourStatusOfLetter(S[0], Status), "Main", 5755);
  return Status;
}

// Ignored hours are refused even under sfAll, just as the queries ask only for the letters P and
// N.
bool Admits(uint8_t StatusFilter, THourStatus S) {
  if (S == hsIgnoreHour) return false;
  return StatusFilter == sfAll || (StatusFilter == sfOnPeak && S == hsOnPeakHour) ||
         (StatusFilter == sfOffPeak && S == hsOffPeakHour);
}

}  // namespace

// Uses the object's single query, so no other query may be open when this is called. The query is
// freed before StatusOfText, which can raise.
THourStatus TDiskDB::GetHourStatus(int32_t HourIndex) {
  const int32_t Day = DayOfHourIndex(HourIndex);
  OpenQuery("SELECT STATUS FROM hour WHERE WEEK_DAY = ? AND HOUR_DAY = ?");
  // The map numbers weekdays from 0 for Sunday, while DayOfWeek starts at 1.
  SetParamAsInt(1, DayOfWeek(Day) - 1);
  SetParamAsInt(2, HourIndex - Day * 24);
  const std::string S = Next() ? GetFieldAsString(0) : "";
  FreeQuery();
  return StatusOfText(S);
}

THourStatus TDiskDB::GetCurrentHourStatus() { return GetHourStatus(HourIndexOf(Now())); }

// An explicit name wins over the LoggedUserUsageOnly setting. An empty result means that all users
// count.
std::string TDiskDB::UserFilter(const std::string& UserName) {
  if (!UserName.empty()) return UserName;
  return LoggedUserUsageOnly ? GetCurrentUserName() : std::string();
}

// Pending totals count where their own hour falls: inside the range, admitted by the user filter
// and by the status of that hour, exactly as their row will once it is written.
void TDiskDB::AddPending(TUsageSum& S, uint8_t RangeKind, int32_t From, int32_t To, uint8_t StatusFilter,
                         const std::string& User) {
  for (const auto& [Key, P] : FPending) {
    // From and To are hour indexes for rkHours and day numbers otherwise, so the key is brought to
    // the same unit before comparing. Both ends are inclusive.
    const int32_t Unit = RangeKind == rkHours ? Key.first : DayOfHourIndex(Key.first);
    if (Unit < From || Unit > To) continue;
    if (!User.empty() && User != Key.second) continue;
    // Runs a query for each entry that gets this far, which is why the cheaper range and user
    // tests come first.
    if (!Admits(StatusFilter, GetHourStatus(Key.first))) continue;
    S.In += P.In;
    S.Out += P.Out;
    S.DialupSeconds += static_cast<int32_t>(P.DialupSeconds);
  }
}

// Adds the three sums of the open query's one row, then frees the query.
void TDiskDB::AddQueryRow(TUsageSum& S) {
  if (Next()) {
    S.In += static_cast<uint64_t>(GetFieldAsInt64(0));
    S.Out += static_cast<uint64_t>(GetFieldAsInt64(1));
    S.DialupSeconds += static_cast<int32_t>(GetFieldAsInt64(2));
  }
  FreeQuery();
}

// Adds the sums of one summary table over the units (days or 32-day blocks) From to To.
void TDiskDB::SumUnits(const char* Table, int64_t From, int64_t To, const char* const Status[2],
                       const std::string& User, TUsageSum& S) {
  // SumDays relies on this: a range that starts on a block boundary leaves an empty stretch before
  // it, with From one above To.
  if (From > To) return;
  // Without matching rows SUM gives null; COALESCE turns it into 0, so AddQueryRow can add the
  // fields unchecked.
  std::string SQL = std::string("SELECT COALESCE(SUM(DATA_IN), 0), COALESCE(SUM(DATA_OUT), 0), "
                                "COALESCE(SUM(DIALUP_DURATION), 0) FROM ") +
                    Table + " WHERE UNIT BETWEEN ? AND ? AND STATUS IN (?, ?)";
  if (!SyncInstances) SQL += " AND PEER = 0";
  if (!User.empty()) SQL += " AND USER_NAME = ?";
  OpenQuery(SQL);
  SetParamAsInt64(1, From);
  SetParamAsInt64(2, To);
  SetParamAsString(3, Status[0]);
  SetParamAsString(4, Status[1]);
  // The fifth parameter exists only when the user clause was appended, so both tests must stay the
  // same.
  if (!User.empty()) SetParamAsString(5, User);
  AddQueryRow(S);
}

// Whole 32-day blocks from the block sums, the days around them from the day sums.
void TDiskDB::SumDays(int64_t From, int64_t To, const char* const Status[2], const std::string& User,
                      TUsageSum& S) {
  if (From > To) return;
  // The first block is rounded up and the last one down, so only blocks wholly inside the range
  // are used. Days 10 to 100 give blocks 1 to 2, which are days 32 to 95, and leave days 10 to 31
  // and 96 to 100 to the day sums. Days 10 to 40 give first block 1 and last block 0, so the day
  // sums do it all.
  const int64_t FirstBlock = FloorDiv(From + 31, 32), LastBlock = FloorDiv(To + 1, 32) - 1;
  if (FirstBlock > LastBlock) return SumUnits("usage_day_sum", From, To, Status, User, S);
  SumUnits("usage_block_sum", FirstBlock, LastBlock, Status, User, S);
  SumUnits("usage_day_sum", From, FirstBlock * 32 - 1, Status, User, S);
  SumUnits("usage_day_sum", (LastBlock + 1) * 32, To, Status, User, S);
}

// Hours of partial days, from the rows themselves (the day index narrows them).
void TDiskDB::SumHours(int64_t From, int64_t To, const char* const Status[2], const std::string& User,
                       TUsageSum& S) {
  if (From > To) return;
  // The view joins each row to the hour map, so rows whose hour is missing from the map drop out.
  // The DAY condition can use the index, and the one on DAY * 24 + HOUR then cuts to the exact
  // hours: 50 to 75 reads days 2 and 3 and keeps only the hours asked for.
  std::string SQL = std::string(
                        "SELECT COALESCE(SUM(DATA_IN), 0), COALESCE(SUM(DATA_OUT), 0), COALESCE(SUM(DIALUP_DURATION), 0) "
                        "FROM ") +
                    (SyncInstances ? "total_usage_with_status" : "usage_with_status") +
                    " WHERE STATUS IN (?, ?) AND DAY BETWEEN ? AND ? AND (DAY * 24 + HOUR) BETWEEN ? AND ?";
  if (!User.empty()) SQL += " AND USER_NAME = ?";
  OpenQuery(SQL);
  SetParamAsString(1, Status[0]);
  SetParamAsString(2, Status[1]);
  SetParamAsInt64(3, FloorDiv(From, 24));
  SetParamAsInt64(4, FloorDiv(To, 24));
  SetParamAsInt64(5, From);
  SetParamAsInt64(6, To);
  if (!User.empty()) SetParamAsString(7, User);
  AddQueryRow(S);
}

// The rows the status views give for the range, status filter and user, added up from the summary
// for whole days and from the rows for the hours of partial days.
TUsageSum TDiskDB::Sum(uint8_t RangeKind, int32_t From, int32_t To, uint8_t StatusFilter,
                       const std::string& UserName, bool WithStatus, int32_t* FirstDay) {
  Assert(RangeKind == rkDays || RangeKind == rkHours, "Main", WithStatus ? 5842 : 5950);
  const std::string User = UserFilter(UserName);
  // Without WithStatus the caller's filter is ignored and both peak and off-peak hours count.
  const uint8_t Filter = WithStatus ? StatusFilter : uint8_t{sfAll};
  // The queries always take two letters: P and N for all hours, P twice for on-peak, N twice for
  // off-peak.
  const char* const Status[2] = {Filter == sfOffPeak ? "N" : "P", Filter == sfOnPeak ? "P" : "N"};
  TUsageSum S;
  // May rebuild stale sums first, so even a plain read can write to the file. The result is false
  // only when the summary was not set up at open.
  const bool Summed = SummaryReady();
  if (!Summed) {  // a file of a later version: the rows alone
    // Day ranges become hour ranges in 64 bits, since the all-time range would overflow 32. Day 3
    // stands for hours 72 to 95.
    if (RangeKind == rkDays)
      SumHours(int64_t{From} * 24, int64_t{To} * 24 + 23, Status, User, S);
    else
      SumHours(From, To, Status, User, S);
  } else if (RangeKind == rkDays) {
    SumDays(From, To, Status, User, S);
  } else {
    // Whole days inside the hour range, and the hours before and after them.
    const int64_t Day1 = FloorDiv(int64_t{From} + 23, 24), Day2 = FloorDiv(int64_t{To} + 1, 24) - 1;
    // Hours 30 to 100 give days 2 to 3, which are hours 48 to 95, with 30 to 47 and 96 to 100 read
    // from the rows. Hours 30 to 60 hold no whole day: Day1 is 2 and Day2 is 1.
    if (Day1 > Day2) {
      SumHours(From, To, Status, User, S);
    } else {
      SumDays(Day1, Day2, Status, User, S);
      SumHours(From, Day1 * 24 - 1, Status, User, S);
      SumHours((Day2 + 1) * 24, To, Status, User, S);
    }
  }
  // The first day is looked up over the whole file for this user, whatever the range and status
  // filter. 0 means that there are no rows. Day sums whose rows have all been deleted stay in the
  // table with a count of 0 and must be skipped.
  if (FirstDay) {
    std::string SQL;
    if (Summed)  // kept in day order: the first day sum with rows ends the search
      SQL = std::string("SELECT UNIT FROM usage_day_sum WHERE ROW_COUNT > 0") + (SyncInstances ? "" : " AND PEER = 0") +
            (User.empty() ? "" : " AND USER_NAME = ?") + " ORDER BY UNIT LIMIT 1";
    else
      SQL = std::string("SELECT COALESCE(MIN(DAY), 0) FROM ") + (SyncInstances ? "total_usage" : "usage") +
            (User.empty() ? "" : " WHERE USER_NAME = ?");
    OpenQuery(SQL);
    if (!User.empty()) SetParamAsString(1, User);
    *FirstDay = Next() ? GetFieldAsInt(0) : 0;
    FreeQuery();
  }
  // Has to wait until the queries above are freed, because GetHourStatus opens its own.
  AddPending(S, RangeKind, From, To, Filter, User);
  // Applied once to the finished total, pending traffic included; FlushData writes the counts
  // unadjusted.
  ApplyUsageAdjustment(S.In, S.Out, true);
  if (RangeKind == rkDays) {
    S.StartDay = From;
    S.EndDay = To;
  } else {
    // An hour range is reported by the days that hold its first and last hour.
    S.StartDay = DayOfHourIndex(From);
    S.EndDay = DayOfHourIndex(To);
  }
  return S;
}

TUsageSum TDiskDB::GetUsageByStatus(uint8_t RangeKind, int32_t From, int32_t To, uint8_t StatusFilter,
                                    const std::string& UserName) {
  return Sum(RangeKind, From, To, StatusFilter, UserName, true);
}

// Hours marked as ignored or missing from the map stay out here too, since the query still asks
// for P and N only.
TUsageSum TDiskDB::GetUsage(uint8_t RangeKind, int32_t From, int32_t To, const std::string& UserName) {
  return Sum(RangeKind, From, To, sfAll, UserName, false);
}

TUsageSum TDiskDB::GetAllTimeUsage(int32_t& FirstDay, const std::string& UserName) {
  // The widest possible day range takes in every row; the sums work in 64 bits, so its ends do not
  // overflow.
  TUsageSum S = Sum(rkDays, INT32_MIN, INT32_MAX, sfAll, UserName, false, &FirstDay);
  // With no rows yet, everything counted is still pending, so the period starts today. StartDay
  // and EndDay then replace the extreme values that Sum put there.
  if (FirstDay == 0) FirstDay = DayNumberOf(GetAdjustedNow());
  S.StartDay = FirstDay;
  S.EndDay = DayNumberOf(GetAdjustedNow());
  const auto F = Locale().Formats();
  S.Caption = FormatDayPicture(F->ShortDateFormat, FirstDay, *F);
  return S;
}

// Comes from memory alone, so it covers all traffic since the session began, with no filter by
// user or hour status.
TUsageSum TDiskDB::GetSessionUsage(int64_t& Seconds) {
  TUsageSum S;
  S.In = SessionIn;
  S.Out = SessionOut;
  S.DialupSeconds = SessionDialupSeconds;
  ApplyUsageAdjustment(S.In, S.Out, true);
  // Times are counted in days; adding 0.5 rounds to the nearest second, so 2.6 becomes 3. If the
  // clock was set back, Seconds can be negative, and only the caption is clamped to 0.
  Seconds = static_cast<int64_t>((Now() - SessionStart) * SecsPerDay + 0.5);
  S.Caption = FormatDuration(CurrentUnitFormat(), static_cast<uint32_t>(std::clamp<int64_t>(Seconds, 0, UINT32_MAX)));
  return S;
}

TUsageSum TDiskDB::PeriodSum(uint8_t PeriodType, int32_t Day, bool WithStatus, uint8_t StatusFilter,
                             const std::string& UserName) {
  int32_t Start, End;
  GetPeriodBounds(PeriodType, Start, End, Day);
  TUsageSum S = Sum(rkDays, Start, End, StatusFilter, UserName, WithStatus);
  const auto F = Locale().Formats();
  // A period type not listed here still gets its sums, but no caption is set.
  switch (PeriodType) {
    case ptDay:
      S.Caption = WithStatus ? FormatDayPicture("MMMM dd, yyyy", Start, *F)
                             : FormatDayPicture(F->ShortDateFormat, Start, *F);
      break;
    case ptWeek:
      S.Caption = FormatDayPicture("MMMM, dd yyyy", Start, *F) + " - " + FormatDayPicture("MMMM, dd yyyy", End, *F);
      break;
    case ptMonth:
      // Named after the day asked for, not after Start, so the caption does not depend on where
      // the bounds begin. Day 0 means today.
      S.Caption = FormatDayPicture("MMMM yyyy", Day != 0 ? Day : DayNumberOf(GetAdjustedNow()), *F);
      break;
  }
  return S;
}

TUsageSum TDiskDB::GetDailyUsage(const std::string& UserName) { return PeriodSum(ptDay, 0, false, sfAll, UserName); }
TUsageSum TDiskDB::GetDailyUsageByStatus(uint8_t StatusFilter, const std::string& UserName) {
  return PeriodSum(ptDay, 0, true, StatusFilter, UserName);
}
TUsageSum TDiskDB::GetWeeklyUsage(const std::string& UserName) { return PeriodSum(ptWeek, 0, false, sfAll, UserName); }
TUsageSum TDiskDB::GetWeeklyUsageByStatus(uint8_t StatusFilter, const std::string& UserName) {
  return PeriodSum(ptWeek, 0, true, StatusFilter, UserName);
}
TUsageSum TDiskDB::GetMonthlyUsage(int32_t Day, const std::string& UserName) {
  return PeriodSum(ptMonth, Day, false, sfAll, UserName);
}
TUsageSum TDiskDB::GetMonthlyUsageByStatus(uint8_t StatusFilter, int32_t Day, const std::string& UserName) {
  return PeriodSum(ptMonth, Day, true, StatusFilter, UserName);
}

// Always the calendar year, 1 January to 31 December, set here without GetPeriodBounds.
TUsageSum TDiskDB::GetYearlyUsage(const std::string& UserName) {
  const int Year = DecodeDate(DayNumberOf(GetAdjustedNow())).Year;
  TUsageSum S = GetUsage(rkDays, EncodeDate(Year, 1, 1), EncodeDate(Year, 12, 31), UserName);
  S.Caption = std::to_string(Year);
  return S;
}

// Both hours are included, so a 24-hour window ending at hour 100 starts at 77. Whole days inside
// it still come from the summary.
TUsageSum TDiskDB::GetSlidingWindowUsage(int32_t FromHour, int32_t ToHour, const std::string& UserName) {
  return GetUsage(rkHours, FromHour, ToHour, UserName);
}

TUsageSum TDiskDB::GetSlidingWindowUsageByStatus(int32_t FromHour, int32_t ToHour, uint8_t StatusFilter,
                                                 const std::string& UserName) {
  return GetUsageByStatus(rkHours, FromHour, ToHour, StatusFilter, UserName);
}
