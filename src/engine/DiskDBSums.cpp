// Period sums of the usage rows, with the pending totals that the query admits.
#include <climits>
#include <cstdint>

#include "common/DateTime.h"
#include "engine/DiskDB.h"
#include "engine/PeriodBounds.h"
#include "engine/Settings.h"
#include "engine/SharedRoutines.h"

namespace {

int32_t FloorDiv24(int32_t HourIndex) { return HourIndex >= 0 ? HourIndex / 24 : -((-HourIndex + 23) / 24); }

THourStatus StatusOfText(const std::string& S) {
  if (S.empty()) return hsIgnoreHour;  // an hour missing from the map never counts, as in the views
  Assert(S.size() == 1, "Main", 5748);  // unknown status returned
  switch (S[0]) {
    case 'I':
      return hsIgnoreHour;
    case 'N':
      return hsOffPeakHour;
    case 'P':
      return hsOnPeakHour;
  }
  Assert(false, "Main", 5755);
  return hsIgnoreHour;
}

bool Admits(uint8_t StatusFilter, THourStatus S) {
  if (S == hsIgnoreHour) return false;
  return StatusFilter == sfAll || (StatusFilter == sfOnPeak && S == hsOnPeakHour) ||
         (StatusFilter == sfOffPeak && S == hsOffPeakHour);
}

}  // namespace

THourStatus TDiskDB::GetHourStatus(int32_t HourIndex) {
  const int32_t Day = FloorDiv24(HourIndex);
  OpenQuery("SELECT STATUS FROM hour WHERE WEEK_DAY = ? AND HOUR_DAY = ?");
  SetParamAsInt(1, DayOfWeek(Day) - 1);
  SetParamAsInt(2, HourIndex - Day * 24);
  const std::string S = Next() ? GetFieldAsString(0) : "";
  FreeQuery();
  return StatusOfText(S);
}

THourStatus TDiskDB::GetCurrentHourStatus() { return GetHourStatus(HourIndexOf(Now())); }

std::string TDiskDB::UserFilter(const std::string& UserName) {
  if (!UserName.empty()) return UserName;
  return LoggedUserUsageOnly ? GetCurrentUserName() : std::string();
}

// Pending totals count where their own hour falls: inside the range, admitted by the user filter
// and by the status of that hour, exactly as their row will once it is written.
void TDiskDB::AddPending(TUsageSum& S, uint8_t RangeKind, int32_t From, int32_t To, uint8_t StatusFilter,
                         const std::string& User) {
  for (const auto& [Key, P] : FPending) {
    const int32_t Unit = RangeKind == rkHours ? Key.first : FloorDiv24(Key.first);
    if (Unit < From || Unit > To) continue;
    if (!User.empty() && User != Key.second) continue;
    if (!Admits(StatusFilter, GetHourStatus(Key.first))) continue;
    S.In += P.In;
    S.Out += P.Out;
    S.DialupSeconds += static_cast<int32_t>(P.DialupSeconds);
  }
}

TUsageSum TDiskDB::Sum(uint8_t RangeKind, int32_t From, int32_t To, uint8_t StatusFilter,
                       const std::string& UserName, bool WithStatus, int32_t* FirstDay) {
  Assert(RangeKind == rkDays || RangeKind == rkHours, "Main", WithStatus ? 5842 : 5950);
  const std::string User = UserFilter(UserName);
  std::string SQL =
      "SELECT COALESCE(SUM(DATA_IN), 0), COALESCE(SUM(DATA_OUT), 0), COALESCE(SUM(DIALUP_DURATION), 0)";
  if (FirstDay) SQL += ", COALESCE(MIN(DAY), 0)";
  SQL += "\nFROM ";
  SQL += SyncInstances ? "total_usage_with_status" : "usage_with_status";
  // The day range comes first even for an hour range, so the day index narrows the rows.
  SQL += "\nWHERE STATUS <> 'I'";
  if (!FirstDay) SQL += "\nAND DAY BETWEEN :fromday AND :today";
  if (RangeKind == rkHours) SQL += "\nAND (DAY * 24 + HOUR) BETWEEN :fromhour AND :tohour";
  if (WithStatus && StatusFilter == sfOnPeak) SQL += "\nAND STATUS = 'P'";
  if (WithStatus && StatusFilter == sfOffPeak) SQL += "\nAND STATUS = 'N'";
  if (!User.empty()) SQL += "\nAND USER_NAME = :user";
  OpenQuery(SQL);
  if (!FirstDay) {
    SetParamByNameAsInt("fromday", RangeKind == rkHours ? FloorDiv24(From) : From);
    SetParamByNameAsInt("today", RangeKind == rkHours ? FloorDiv24(To) : To);
  }
  if (RangeKind == rkHours) {
    SetParamByNameAsInt("fromhour", From);
    SetParamByNameAsInt("tohour", To);
  }
  if (!User.empty()) SetParamByNameAsString("user", User);
  TUsageSum S;
  if (Next()) {
    S.In = static_cast<uint64_t>(GetFieldAsInt64(0));
    S.Out = static_cast<uint64_t>(GetFieldAsInt64(1));
    S.DialupSeconds = static_cast<int32_t>(GetFieldAsInt64(2));
    if (FirstDay) *FirstDay = GetFieldAsInt(3);
  }
  FreeQuery();
  AddPending(S, RangeKind, From, To, WithStatus ? StatusFilter : uint8_t{sfAll}, User);
  ApplyUsageAdjustment(S.In, S.Out, true);
  if (RangeKind == rkDays) {
    S.StartDay = From;
    S.EndDay = To;
  } else {
    S.StartDay = FloorDiv24(From);
    S.EndDay = FloorDiv24(To);
  }
  return S;
}

TUsageSum TDiskDB::GetUsageByStatus(uint8_t RangeKind, int32_t From, int32_t To, uint8_t StatusFilter,
                                    const std::string& UserName) {
  return Sum(RangeKind, From, To, StatusFilter, UserName, true);
}

TUsageSum TDiskDB::GetUsage(uint8_t RangeKind, int32_t From, int32_t To, const std::string& UserName) {
  return Sum(RangeKind, From, To, sfAll, UserName, false);
}

TUsageSum TDiskDB::GetAllTimeUsage(int32_t& FirstDay, const std::string& UserName) {
  TUsageSum S = Sum(rkDays, INT32_MIN, INT32_MAX, sfAll, UserName, false, &FirstDay);
  if (FirstDay == 0) FirstDay = DayNumberOf(GetAdjustedNow());
  S.StartDay = FirstDay;
  S.EndDay = DayNumberOf(GetAdjustedNow());
  return S;
}

TUsageSum TDiskDB::GetSessionUsage(int64_t& Seconds) {
  TUsageSum S;
  S.In = SessionIn;
  S.Out = SessionOut;
  S.DialupSeconds = SessionDialupSeconds;
  ApplyUsageAdjustment(S.In, S.Out, true);
  Seconds = static_cast<int64_t>((Now() - SessionStart) * SecsPerDay + 0.5);
  return S;
}

TUsageSum TDiskDB::PeriodSum(uint8_t PeriodType, int32_t Day, bool WithStatus, uint8_t StatusFilter,
                             const std::string& UserName) {
  int32_t Start, End;
  GetPeriodBounds(PeriodType, Start, End, Day);
  return Sum(rkDays, Start, End, StatusFilter, UserName, WithStatus);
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

TUsageSum TDiskDB::GetYearlyUsage(const std::string& UserName) {
  const int Year = DecodeDate(DayNumberOf(GetAdjustedNow())).Year;
  return GetUsage(rkDays, EncodeDate(Year, 1, 1), EncodeDate(Year, 12, 31), UserName);
}

TUsageSum TDiskDB::GetSlidingWindowUsage(int32_t FromHour, int32_t ToHour, const std::string& UserName) {
  return GetUsage(rkHours, FromHour, ToHour, UserName);
}

TUsageSum TDiskDB::GetSlidingWindowUsageByStatus(int32_t FromHour, int32_t ToHour, uint8_t StatusFilter,
                                                 const std::string& UserName) {
  return GetUsageByStatus(rkHours, FromHour, ToHour, StatusFilter, UserName);
}
