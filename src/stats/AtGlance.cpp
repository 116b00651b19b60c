/*
 * Builds the overview of traffic and dial-up use: for each group, a row per user or connection
 * with sums for today, the week, the month and the year, then a total row. BuildAtGlance works out
 * the periods, reads the stored sums inside a query scope, and turns them into texts after the
 * scope has closed. GroupOrder ties reading and shaping together: both walk it, so they must be
 * given the same options. Sorting then works within each group.
 */
#include "stats/AtGlance.h"

#include <algorithm>

#include "common/DateTime.h"
#include "common/Language.h"
#include "engine/PeriodBounds.h"
#include "engine/SharedRoutines.h"
#include "stats/QueryScope.h"
#include "stats/SortState.h"

// A marker, not a sum: by value, UINT64_MAX puts the total after the other rows of its group in
// ascending order and before them in descending order.
TAtGlanceHolder TAtGlanceHolder::Total() {
  TAtGlanceHolder H;
  H.Name.assign(255, ' ');
  H.Today = H.Week = H.Month = H.Year = UINT64_MAX;
  return H;
}

// The year has no end of its own; the queries end it at Today. A week may reach back over New
// Year: on Thursday 1 January, a week from Monday starts on 29 December, before YearFrom, so the
// week's sum can exceed the year's.
TAtGlancePeriods AtGlancePeriods(int32_t Today) {
  TAtGlancePeriods P{};
  P.Today = Today;
  GetPeriodBounds(ptWeek, P.WeekFrom, P.WeekTo, Today);
  GetPeriodBounds(ptMonth, P.MonthFrom, P.MonthTo, Today);
  P.YearFrom = EncodeDate(DecodeDate(Today).Year, 1, 1);
  return P;
}

namespace {

// Range is a finished SQL condition: "DAY = 45000" with the name TODAY counts a row's volume on
// that day and 0 on others. Last drops the comma that would otherwise stand before FROM.
std::string SumLine(const char* Range, const char* Name, bool Last) {
  return std::string("SUM(CASE WHEN ") + Range + " THEN DATA_IN + DATA_OUT ELSE 0 END) AS " + Name + (Last ? "" : ",");
}

// One group's rows from the open query, whose columns are name and four sums, as stored.
void ReadGroupRows(TSQLiteDB& DB, int Group, std::vector<TAtGlanceRow>& Rows) {
  while (DB.Next()) {
    TAtGlanceRow R;
    R.Group = Group;
    R.Holder.Name = DB.GetFieldAsString(0);
    // The column numbers follow the order of the SELECT lists in both readers; a column added
    // there has to be added here too.
    R.Holder.Today = static_cast<uint64_t>(DB.GetFieldAsInt64(1));
    R.Holder.Week = static_cast<uint64_t>(DB.GetFieldAsInt64(2));
    R.Holder.Month = static_cast<uint64_t>(DB.GetFieldAsInt64(3));
    R.Holder.Year = static_cast<uint64_t>(DB.GetFieldAsInt64(4));
    Rows.push_back(std::move(R));
  }
  // Frees the query that the calling reader opened; neither reader does so itself.
  DB.FreeQuery();
}

// Statuses: the condition on the rows' status, and the letters the summary keeps them under.
struct TStatusCondition {
  // A whole WHERE clause, while Summed is just the quoted letters that go inside STATUS IN ( ).
  const char* Rows;
  const char* Summed;
};

void ReadUserGroup(TSQLiteDB& DB, bool Summed, const TAtGlancePeriods& P, TStatusCondition Condition, int Group,
                   std::vector<TAtGlanceRow>& Rows) {
  auto N = [](int32_t V) { return std::to_string(V); };
  const std::string Column = Summed ? "UNIT" : "DAY";
  const std::string Today = Column + " = " + N(P.Today);
  const std::string Week = Column + " BETWEEN " + N(P.WeekFrom) + " AND " + N(P.WeekTo);
  const std::string Month = Column + " BETWEEN " + N(P.MonthFrom) + " AND " + N(P.MonthTo);
  const std::string Year = Column + " BETWEEN " + N(P.YearFrom) + " AND " + N(P.Today);
  const std::string Sums = "SELECT USER_NAME,\n" + SumLine(Today.c_str(), "TODAY", false) + "\n" +
                           SumLine(Week.c_str(), "WEEK", false) + "\n" + SumLine(Month.c_str(), "MONTH", false) +
                           "\n" + SumLine(Year.c_str(), "YEAR", true);
  // Other computers' rows on the LAN belong to the overview too.
  if (!Summed) {
    DB.OpenQuery(Sums + "\nFROM total_usage_with_status\n" + Condition.Rows +
                 "\nGROUP BY USER_NAME\nORDER BY USER_NAME");
  } else {
    // Every user with rows of the status is listed, also with none in this year: the block sums name
    // them (a few hundred rows); the day sums give only the days of the periods.
    const int32_t From = std::min({P.WeekFrom, P.MonthFrom, P.YearFrom});
    const int32_t To = std::max({P.WeekTo, P.MonthTo, P.Today});
    const std::string Status = std::string("STATUS IN (") + Condition.Summed + ")";
    // The second SELECT has a NULL UNIT, which meets none of the period conditions, so it adds no
    // volume and only sets LISTED. A user last seen two years ago thus gets a row of four zeros,
    // and MAX(LISTED) = 1 drops names found in the day sums alone.
    DB.OpenQuery(Sums + "\nFROM (SELECT USER_NAME, UNIT, DATA_IN, DATA_OUT, 0 AS LISTED FROM usage_day_sum WHERE " +
                 Status + " AND UNIT BETWEEN " + N(From) + " AND " + N(To) +
                 "\nUNION ALL SELECT USER_NAME, NULL, 0, 0, 1 FROM usage_block_sum WHERE " + Status +
                 " GROUP BY USER_NAME HAVING SUM(ROW_COUNT) > 0)\n"
                 "GROUP BY USER_NAME HAVING MAX(LISTED) = 1\nORDER BY USER_NAME");
  }
  ReadGroupRows(DB, Group, Rows);
}

void ReadDialupGroup(TSQLiteDB& DB, const TAtGlancePeriods& P, int Group, std::vector<TAtGlanceRow>& Rows) {
  const bool Duration = Group == agDialupDuration;
  const std::string V = Duration ? "DURATION" : "DATA_IN + DATA_OUT";
  auto Line = [&](const char* Range, const char* Name, bool Last) {
    return std::string("SUM(CASE WHEN date(SINCE) ") + Range + " THEN " + V + " ELSE 0 END) AS " + Name +
           (Last ? "" : ",") + "\n";
  };
  // A session counts in the periods of the day on which it began.
  DB.OpenQuery("SELECT CONN_NAME,\n" + Line("= ?", "TODAY", false) + Line("BETWEEN ? AND ?", "WEEK", false) +
               Line("BETWEEN ? AND ?", "MONTH", false) + Line("BETWEEN ? AND ?", "YEAR", true) +
               "FROM dialup\nGROUP BY CONN_NAME\nORDER BY CONN_NAME");
  // One value for each ? in the order of the SQL text: today, then the bounds of week, month and
  // year. Changing a line of the query means changing this list.
  const int32_t Days[] = {P.Today, P.WeekFrom, P.WeekTo, P.MonthFrom, P.MonthTo, P.YearFrom, P.Today};
  for (int I = 0; I < 7; ++I) DB.SetParamAsDate(I + 1, Days[I]);
  ReadGroupRows(DB, Group, Rows);
}

// The groups in the order of the list: the users' groups, then the dial-up time before its volume.
std::vector<int> GroupOrder(const TAtGlanceOptions& Options) {
  std::vector<int> G{agAllTraffic};
  if (Options.PeakHours) G.insert(G.end(), {agOnPeak, agOffPeak});
  if (Options.Dialup) G.insert(G.end(), {agDialupDuration, agDialupVolume});
  return G;
}

}  // namespace

// The dial-up volume comes before the duration here, the reverse of GroupOrder; the id beside each
// caption is what ties it to its rows.
std::vector<std::pair<int, std::string>> AtGlanceGroups(const TAtGlanceOptions& Options) {
  std::vector<std::pair<int, std::string>> G{{agAllTraffic, Translate("All traffic")}};
  if (Options.PeakHours) {
    G.emplace_back(agOnPeak, Translate("On-peak"));
    G.emplace_back(agOffPeak, Translate("Off-peak"));
  }
  if (Options.Dialup) {
    G.emplace_back(agDialupVolume, Translate("Dial-up sessions"));
    G.emplace_back(agDialupDuration, Translate("Dial-up duration"));
  }
  return G;
}

std::vector<TAtGlanceRow> ReadAtGlance(TSQLiteDB& DB, bool Summed, const TAtGlanceOptions& Options,
                                       const TAtGlancePeriods& P) {
  std::vector<TAtGlanceRow> Rows;
  for (const int Group : GroupOrder(Options)) {
    switch (Group) {
      // The two conditions must pick the same rows: a further status letter would be counted by <>
      // 'I' but not by the list for the summary.
      case agAllTraffic: ReadUserGroup(DB, Summed, P, {"WHERE STATUS <> 'I'", "'P', 'N'"}, Group, Rows); break;
      case agOnPeak: ReadUserGroup(DB, Summed, P, {"WHERE STATUS = 'P'", "'P'"}, Group, Rows); break;
      case agOffPeak: ReadUserGroup(DB, Summed, P, {"WHERE STATUS = 'N'", "'N'"}, Group, Rows); break;
      default: ReadDialupGroup(DB, P, Group, Rows); break;
    }
  }
  return Rows;
}

std::vector<TAtGlanceRow> AtGlanceRowsOf(const std::vector<TAtGlanceRow>& Read, const TAtGlanceOptions& Options) {
  std::vector<TAtGlanceRow> Rows;
  // A single cursor runs through Read. A group without rows leaves it in place and still gets its
  // total row; a row of a group not in the order would stop it for good, leaving the later groups
  // empty.
  auto From = Read.begin();
  for (const int Group : GroupOrder(Options)) {
    // The users' volumes are adjusted; the dial-up values are shown as stored.
    const bool Adjust = Group <= agOffPeak, Duration = Group == agDialupDuration;
    auto Text = [&](uint64_t V) {
      // Turns the stored value back into a signed one, so that a negative duration shows as zero:
      // -5, held as a huge unsigned number, becomes -5 again and then 0.
      return Duration ? FormatDuration(Options.Format, static_cast<uint32_t>(std::max<int32_t>(static_cast<int32_t>(V), 0)))
                      : FormatVolume(Options.Format, V);
    };
    auto Fill = [&](TAtGlanceRow& R, const std::string& Caption) {
      R.Texts.Caption = Caption;
      R.Texts.SubItems = {Text(R.Holder.Today), Text(R.Holder.Week), Text(R.Holder.Month), Text(R.Holder.Year)};
    };
    TAtGlanceHolder Sum;
    for (; From != Read.end() && From->Group == Group; ++From) {
      TAtGlanceRow R = *From;
      // Done before the texts and the sums, so that the total is made from the same adjusted
      // values as the rows.
      if (Adjust) {
        ApplyUsageAdjustment(R.Holder.Today, R.Holder.Week, false);
        ApplyUsageAdjustment(R.Holder.Month, R.Holder.Year, false);
      }
      Fill(R, R.Holder.Name);
      Sum.Today += R.Holder.Today;
      Sum.Week += R.Holder.Week;
      Sum.Month += R.Holder.Month;
      Sum.Year += R.Holder.Year;
      Rows.push_back(std::move(R));
    }
    TAtGlanceRow T;
    T.Group = Group;
    T.ImageIndex = 1;
    T.Holder = Sum;  // the texts show the sums; the holder marks the row as the total
    Fill(T, Translate("Total"));
    // Has to follow Fill, which makes the texts from the holder.
    T.Holder = TAtGlanceHolder::Total();
    Rows.push_back(std::move(T));
  }
  return Rows;
}

std::vector<TAtGlanceRow> BuildAtGlance(TDiskDB& DB, const TAtGlanceOptions& Options) {
  const TAtGlancePeriods P = AtGlancePeriods(Options.Today);
  std::vector<TAtGlanceRow> Read;
  {
    // SummaryReady is asked once, inside the scope, so that all groups are read from the same kind
    // of source.
    TQueryScope Scope(DB);
    Read = ReadAtGlance(DB, DB.SummaryReady(), Options, P);
  }
  return AtGlanceRowsOf(Read, Options);
}

void AtGlanceColumnClick(int32_t& Tag, int Column) { ClickSortColumn(Tag, Column, true); }

// The size of Tag is the column, counted from 1, and its sign the direction: -3 sorts by week,
// largest first, and 0 counts as 1. An unknown column makes all rows equal.
int CompareAtGlance(const TAtGlanceHolder& A, const TAtGlanceHolder& B, int32_t Tag) {
  const int32_t T = Tag == 0 ? 1 : Tag;
  const int Sign = T < 0 ? -1 : 1;
  int R = 0;
  switch (T < 0 ? -T : T) {
    case 1: R = CompareValues(A.Name, B.Name); break;
    case 2: R = CompareValues(A.Today, B.Today); break;
    case 3: R = CompareValues(A.Week, B.Week); break;
    case 4: R = CompareValues(A.Month, B.Month); break;
    case 5: R = CompareValues(A.Year, B.Year); break;
    default: R = 0;
  }
  return R * Sign;
}

void SortAtGlance(std::vector<TAtGlanceRow>& Rows, int32_t Tag) {
  // Each group is one run of rows; the runs are sorted one by one, so the groups stay in order.
  for (auto First = Rows.begin(); First != Rows.end();) {
    // Rows of one group must be adjacent, or each part is sorted by itself. The stable sort keeps
    // rows with equal values in the order they had.
    auto Last = std::find_if(First, Rows.end(), [&](const TAtGlanceRow& R) { return R.Group != First->Group; });
    std::stable_sort(First, Last, [Tag](const TAtGlanceRow& A, const TAtGlanceRow& B) {
      return CompareAtGlance(A.Holder, B.Holder, Tag) < 0;
    });
    First = Last;
  }
}
