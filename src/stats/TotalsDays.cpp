/*
 * Reads one record per day from the usage database and shapes the records for the period pages.
 * LoadDays picks one of two statements with the same result columns, adds the unsaved traffic to
 * today's record and sorts. GroupDays then gathers the records into weeks or months, and the
 * caption and range functions work on day numbers alone. The week and month bounds come from the
 * engine's period arithmetic, and MonthStartsOn decides how months are captioned and where a
 * custom month begins.
 */
#include "stats/TotalsDays.h"

#include <algorithm>

#include "common/DateTime.h"
#include "common/Format.h"
#include "common/FormatDateTime.h"
#include "engine/DiskDB.h"
#include "engine/PeriodBounds.h"
#include "engine/Settings.h"
#include "engine/SharedRoutines.h"

namespace {

// The query goes when the load ends, also on failure.
struct TQueryGuard {
  TDiskDB& DB;
  ~TQueryGuard() {
    if (DB.QueryOpen()) DB.FreeQuery();
  }
};

}  // namespace

std::string DaysStatement(const TDaysQuery& Q) {
  // LoadDays reads these columns by position, so SummedDaysStatement must keep the same four in
  // the same order. COALESCE turns a sum over nothing but NULLs into 0.
  std::string SQL =
      "SELECT DAY, COALESCE(SUM(DATA_IN), 0), COALESCE(SUM(DATA_OUT), 0), COALESCE(SUM(DIALUP_DURATION), 0)\n";
  SQL += Q.SyncInstances ? "FROM total_usage_with_status\n" : "FROM usage_with_status\n";
  SQL += "WHERE STATUS <> 'I'\n";
  // A bound parameter: user names come from the rows of other computers too.
  if (Q.UserFilterOn) SQL += "AND USER_NAME = ?\n";
  if (Q.HoursShown == 1) SQL += "AND STATUS = 'P'\n";
  if (Q.HoursShown == 2) SQL += "AND STATUS = 'N'\n";
  SQL += "GROUP BY DAY";
  return SQL;
}

// The same days from the day sums: a few rows a day instead of one an hour and user. A day whose rows
// were all deleted keeps a sum row of zeros, which its row count leaves out.
std::string SummedDaysStatement(const TDaysQuery& Q) {
  std::string SQL =
      "SELECT UNIT, COALESCE(SUM(DATA_IN), 0), COALESCE(SUM(DATA_OUT), 0), COALESCE(SUM(DIALUP_DURATION), 0)\n"
      "FROM usage_day_sum\n";
  // Naming both statuses leaves out the ignored hours, as STATUS <> 'I' does in the statement over
  // the rows.
  SQL += Q.HoursShown == 1 ? "WHERE STATUS = 'P'\n" : Q.HoursShown == 2 ? "WHERE STATUS = 'N'\n"
                                                                          : "WHERE STATUS IN ('P', 'N')\n";
  if (!Q.SyncInstances) SQL += "AND PEER = 0\n";
  if (Q.UserFilterOn) SQL += "AND USER_NAME = ?\n";
  SQL += "GROUP BY UNIT HAVING SUM(ROW_COUNT) > 0";
  return SQL;
}

// Mirrors the status filter of the statements: with HoursShown 1 during an off-peak hour the
// pending traffic stays out. An unknown HoursShown counts nothing.
bool CurrentHourCounts(uint8_t HoursShown, THourStatus S) {
  switch (HoursShown) {
    case 0: return S != hsIgnoreHour;
    case 1: return S == hsOnPeakHour;
    case 2: return S == hsOffPeakHour;
    default: return false;
  }
}

void LoadDays(TDiskDB& DB, const TDaysQuery& Q, int32_t Today, std::vector<TDayRecord>& Days) {
  Days.clear();
  {
    // One lock spans the stored sums and the pending totals, so that a save under the same lock
    // cannot move traffic from one to the other in between and have it counted twice or not at
    // all.
    TSQLiteLock Lock(DB);
    const bool PendingCounts = CurrentHourCounts(Q.HoursShown, DB.GetCurrentHourStatus());
    // Declared after Lock and so destroyed before it: the query is freed while the lock is still
    // held.
    TQueryGuard Guard{DB};
    DB.OpenQuery(DB.SummaryReady() ? SummedDaysStatement(Q) : DaysStatement(Q));
    // The statement has a parameter only with the user filter on; parameters count from 1, result
    // columns from 0.
    if (Q.UserFilterOn) DB.SetParamAsString(1, Q.UserName);
    while (DB.Next()) {
      TDayRecord D;
      D.Day = DB.GetFieldAsInt(0);
      D.Received = static_cast<uint64_t>(DB.GetFieldAsInt64(1));
      D.Sent = static_cast<uint64_t>(DB.GetFieldAsInt64(2));
      D.DialupSeconds = DB.GetFieldAsInt(3);
      // The unsaved traffic is the local user's, whichever user the report names.
      if (D.Day == Today && PendingCounts) {
        D.Received += DB.PendingIn();
        D.Sent += DB.PendingOut();
        D.DialupSeconds += static_cast<int32_t>(DB.PendingDialupSeconds());
      }
      // Comes after the pending amounts are added, so that stored and unsaved traffic are adjusted
      // alike.
      ApplyUsageAdjustment(D.Received, D.Sent, true);
      Days.push_back(D);
    }
  }
  // The statements have no ORDER BY; the order of the days is made here.
  std::stable_sort(Days.begin(), Days.end(), [&](const TDayRecord& A, const TDayRecord& B) {
    return Q.Descending ? A.Day > B.Day : A.Day < B.Day;
  });
}

void TReportPeriod::AddUsage(uint64_t In, uint64_t Out, int32_t Dialup) {
  Received += In;
  Sent += Out;
  DialupSeconds += Dialup;
}

namespace {

// A stored day is taken as it is (day 0 is 30 December 1899, not today); a day whose period the
// calendar cannot hold makes a period of its own.
void SetBounds(TReportPeriod& P, uint8_t PeriodType, int32_t Day) {
  if (!TryPeriodBoundsOf(PeriodType, Day, P.StartDay, P.EndDay)) P.StartDay = P.EndDay = Day;
}

}  // namespace

void TReportWeekPeriod::SetPeriod(int32_t Day) { SetBounds(*this, ptWeek, Day); }
void TReportMonthPeriod::SetPeriod(int32_t Day) { SetBounds(*this, ptMonth, Day); }

TReportPeriods GroupDays(const std::vector<TDayRecord>& Days, bool Monthly, bool Descending) {
  TReportPeriods Periods;
  for (const TDayRecord& D : Days) {
    // Searching all periods lets the days come in any order. A new period is built from the day
    // itself, so it contains that day and is found again by the others of the same week or month.
    auto It = std::find_if(Periods.begin(), Periods.end(), [&](const auto& P) { return P->Contains(D.Day); });
    if (It == Periods.end()) {
      if (Monthly)
        Periods.push_back(std::make_unique<TReportMonthPeriod>(D.Day));
      else
        Periods.push_back(std::make_unique<TReportWeekPeriod>(D.Day));
      // push_back may move the vector's storage, which makes the old iterator invalid.
      It = Periods.end() - 1;
    }
    (*It)->AddUsage(D.Received, D.Sent, D.DialupSeconds);
  }
  std::stable_sort(Periods.begin(), Periods.end(), [&](const auto& A, const auto& B) {
    return Descending ? A->StartDay > B->StartDay : A->StartDay < B->StartDay;
  });
  return Periods;
}

std::string DayCaption(int32_t Day, const TLocaleFormats& F) { return FormatDayPicture(F.ShortDateFormat, Day, F); }
std::string DayChartCaption(int32_t Day, const TLocaleFormats& F) { return FormatDayPicture("dd MMM", Day, F); }

std::string PeriodCaption(const TReportPeriod& P, bool Monthly, const TLocaleFormats& F, std::string& ChartCaption) {
  // Only periods that are whole calendar months can go by the month's name. With MonthStartsOn 15
  // the row shows both end dates and the chart only the first, such as "15 Jan".
  if (Monthly && MonthStartsOn == 1) {
    const TDateParts D = DecodeDate(P.StartDay);
    ChartCaption = Format(F, "%d %s", D.Year, F.ShortMonthNames.at(D.Month - 1));
    return ChartCaption;
  }
  ChartCaption = DayChartCaption(P.StartDay, F);
  return DayCaption(P.StartDay, F) + " - " + DayCaption(P.EndDay, F);
}

std::vector<TDayRecord> DaysInRange(const std::vector<TDayRecord>& Days, int32_t From, int32_t To) {
  const int32_t Low = std::min(From, To), High = std::max(From, To);
  std::vector<TDayRecord> R;
  for (const TDayRecord& D : Days)
    if (Low <= D.Day && D.Day <= High) R.push_back(D);
  return R;
}

std::vector<TCustomMonthItem> CustomMonthItems(int32_t Today, const TLocaleFormats& F) {
  std::vector<TCustomMonthItem> Items;
  int32_t Day = Today;
  for (int K = 0; K < 12; ++K) {
    // Steps back from the previous item, not from today: starting in March 2024 the list ends with
    // April 2023.
    if (K > 0) Day = IncMonth(Day, -1);
    const TDateParts D = DecodeDate(Day);
    Items.push_back({Format(F, "%d %s", D.Year, F.LongMonthNames.at(D.Month - 1)), Day});
  }
  return Items;
}

void CustomMonthRange(int32_t Day, int32_t& From, int32_t& To) {
  const TDateParts D = DecodeDate(Day);
  // A start day the month lacks is cut to its last day: 31 becomes 28 in February 2023, as
  // EncodeDate needs a day that exists.
  const int Start = std::clamp<int>(MonthStartsOn, 1, DaysInMonth(D.Year, D.Month));
  From = EncodeDate(D.Year, D.Month, Start);
  // With MonthStartsOn 15 and a Day of 3 March the range is 15 March to 14 April, although 3 March
  // itself lies in the period before.
  GetPeriodBounds(ptMonth, From, To, From);
}
