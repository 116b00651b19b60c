#include "stats/HourlyRates.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <unordered_map>

#include "common/Exceptions.h"
#include "common/FormatDateTime.h"
#include "common/Language.h"
#include "engine/SharedRoutines.h"
#include "stats/QueryScope.h"
#include "stats/SortState.h"

namespace {

uint8_t StatusOf(const std::string& S) {
  TFX_ASSERT(S.size() == 1);
  switch (S[0]) {
    case 'P': return hrOnPeak;
    case 'N': return hrOffPeak;
    case 'I': return hrIgnored;
  }
  TFX_ASSERT(false);
  return hrIgnored;
}

using TSlots = std::array<std::pair<uint64_t, uint64_t>, 24>;

// Adds exactly 24 points to both rate vectors, so they stay equally long, and zeroes the slots;
// otherwise an hour without usage would repeat the previous day's rate.
void AppendDay(THourlyData& D, TSlots& Slots) {
  for (const auto& [In, Out] : Slots) {
    D.InRates.push_back(In);
    D.OutRates.push_back(Out);
  }
  Slots.fill({0, 0});
}

using THourMap = std::array<char, 7 * 24>;

int64_t FloorDiv24(int64_t V) { return V >= 0 ? V / 24 : -((-V + 23) / 24); }

// The weekday as the status views compute it (0 Sunday; day 0 was a Saturday).
char StatusLetter(const THourMap& Map, int64_t Day, int Hour) { return Map[((Day % 7) + 13) % 7 * 24 + Hour]; }

}  // namespace

// The hours' sums, by hour index, straight from the tables with the status from the hour map read
// once: the same groups as summing the status views by day, hour and status (an hour's status
// follows from its weekday and hour), without the join and the sort of years of rows.
THourlySums ReadHourlySums(TSQLiteDB& DB, const THourlyOptions& Options) {
  THourlySums Result;
  THourMap& Map = Result.Map;
  Map.fill(0);
  DB.OpenQuery("SELECT WEEK_DAY, HOUR_DAY, STATUS FROM hour");
  while (DB.Next()) {
    const int32_t W = DB.GetFieldAsInt(0), H = DB.GetFieldAsInt(1);
    const std::string S = DB.GetFieldAsString(2);
    TFX_ASSERT(W >= 0 && W <= 6 && H >= 0 && H <= 23 && S.size() == 1);
    Map[W * 24 + H] = S[0];
  }
  DB.FreeQuery();
  int64_t From = 0;
  if (Options.OutputLimit > 0) {
    int Day;
    TTimeParts T;
    DecodeDateTime(Options.Now, Day, T);
    From = static_cast<int64_t>(Day) * 24 + T.Hour - Options.OutputLimit;
  }
  std::unordered_map<int64_t, std::pair<int64_t, int64_t>> Hours;
  for (const bool Peer : {false, true}) {
    if (Peer && !Options.SyncInstances) break;
    std::string SQL = std::string("SELECT DAY, HOUR, DATA_IN, DATA_OUT FROM ") + (Peer ? "peer_usage" : "usage") +
                      " WHERE 1";
    // Bound parameters: user names come from the rows of other computers too. A peer's rows go by
    // "computer\user": each split of the name at a backslash is one key of the table's index.
    std::vector<std::pair<std::string, std::string>> Splits;
    if (Options.UserFilterOn && Peer) {
      const std::string& Name = Options.UserFilterName;
      for (size_t At = Name.find('\\'); At != std::string::npos; At = Name.find('\\', At + 1))
        Splits.emplace_back(Name.substr(0, At), Name.substr(At + 1));
      if (Splits.empty()) continue;
      SQL += " AND (";
      for (size_t I = 0; I < Splits.size(); ++I)
        SQL += (I ? " OR " : "") + std::string("(COMP_NAME = :comp") + std::to_string(I) + " AND USER_NAME = :user" +
               std::to_string(I) + ")";
      SQL += ")";
    } else if (Options.UserFilterOn) {
      SQL += " AND USER_NAME = :user";
    }
    // The day bound lets the day index narrow the rows.
    if (Options.OutputLimit > 0) SQL += " AND DAY >= :day AND DAY * 24 + HOUR > :hour";
    DB.OpenQuery(SQL);
    if (Options.UserFilterOn && !Peer) DB.SetParamByNameAsString("user", Options.UserFilterName);
    for (size_t I = 0; I < Splits.size(); ++I) {
      DB.SetParamByNameAsString("comp" + std::to_string(I), Splits[I].first);
      DB.SetParamByNameAsString("user" + std::to_string(I), Splits[I].second);
    }
    if (Options.OutputLimit > 0) {
      DB.SetParamByNameAsInt64("day", FloorDiv24(From));
      DB.SetParamByNameAsInt64("hour", From);
    }
    while (DB.Next()) {
      const int64_t Day = DB.GetFieldAsInt64(0);
      const int32_t Hour = DB.GetFieldAsInt(1);
      TFX_ASSERT(Hour >= 0 && Hour <= 23);
      const char S = StatusLetter(Map, Day, Hour);
      if (S == 0 || S == 'I') continue;
      auto& Sums = Hours[Day * 24 + Hour];
      Sums.first += DB.GetFieldAsInt64(2);
      Sums.second += DB.GetFieldAsInt64(3);
    }
    DB.FreeQuery();
  }
  Result.Hours.reserve(Hours.size());
  for (const auto& [Index, Sums] : Hours) Result.Hours.push_back({Index, Sums.first, Sums.second});
  std::sort(Result.Hours.begin(), Result.Hours.end(), [](const auto& A, const auto& B) { return A.Index < B.Index; });
  return Result;
}

THourlyData LoadHourlyRates(TDiskDB& DB, const THourlyOptions& Options) {
  THourlySums Sums;
  {
    TQueryScope Scope(DB);
    Sums = ReadHourlySums(DB, Options);
  }
  return BuildHourlyData(Sums, Options);
}

THourlyData BuildHourlyData(const THourlySums& Sums, const THourlyOptions& Options) {
  THourlyData D;
  TSlots Slots{};
  int32_t Current = 0;
  D.Records.reserve(Sums.Hours.size() + 1);
  for (const THourlySums::THour& H : Sums.Hours) {
    THourlyRecord R;
    R.Day = static_cast<int32_t>(FloorDiv24(H.Index));
    R.Hour = static_cast<uint8_t>(H.Index - int64_t{R.Day} * 24);
    R.Status = StatusOf(std::string(1, StatusLetter(Sums.Map, R.Day, R.Hour)));
    R.AvgIn = static_cast<uint64_t>(H.In / 3600);
    R.AvgOut = static_cast<uint64_t>(H.Out / 3600);
    R.In = static_cast<uint64_t>(H.In);
    R.Out = static_cast<uint64_t>(H.Out);
    ApplyUsageAdjustment(R.AvgIn, R.AvgOut, true);
    ApplyUsageAdjustment(R.In, R.Out, true);
    if (Current == 0) Current = R.Day;
    if (R.Day != Current) {
      AppendDay(D, Slots);
      Current = R.Day;
    }
    Slots[R.Hour] = {R.AvgIn, R.AvgOut};
    D.Records.push_back(R);
  }
  // Each day with usage gives 24 points; an empty result gives one day of zeros.
  AppendDay(D, Slots);

  if (Options.Descending) std::reverse(D.Records.begin(), D.Records.end());
  THourlyRecord Total;
  Total.IsTotal = true;
  // The records come in day order, so a day's records are one run.
  for (const THourlyRecord& R : D.Records) {
    if (D.AxisDays.empty() || D.AxisDays.back() != R.Day) D.AxisDays.push_back(R.Day);
    Total.In += R.In;
    Total.Out += R.Out;
  }
  // The axis starts at the graph's newest edge, whatever the order of the list.
  if (!Options.Descending) std::reverse(D.AxisDays.begin(), D.AxisDays.end());
  D.Records.insert(Options.TotalOnTop ? D.Records.begin() : D.Records.end(), Total);
  return D;
}

TListItemModel HourlyRowTexts(const THourlyRecord& R, const TUnitFormat& Format, uint8_t Unit) {
  TListItemModel M;
  if (R.IsTotal) {
    M.Caption = Translate("Total");
    // Blanks for the hour and the two rates keep the total's volumes in the same columns as those
    // of the other rows.
    M.SubItems = {"", "", ""};
  } else {
    const auto F = Format.Formats ? Format.Formats : Locale().Formats();
    M.Caption = FormatDayPicture(F->ShortDateFormat, R.Day, *F);
    char Time[32];
    std::snprintf(Time, sizeof Time, "%d:00 - %d:59", R.Hour, R.Hour);
    M.SubItems = {Time, FormatRate(Format, Unit, R.AvgIn), FormatRate(Format, Unit, R.AvgOut)};
  }
  M.SubItems.push_back(FormatVolume(Format, R.In));
  M.SubItems.push_back(FormatVolume(Format, R.Out));
  M.SubItems.push_back(FormatVolume(Format, R.In + R.Out));
  return M;
}

void HourlyColumnClick(int32_t& State, int Column) { ClickSortColumn(State, Column, false); }

void SortHourlyRecords(std::vector<THourlyRecord>& Records, int32_t State, bool TotalOnTop) {
  auto IsTotal = [](const THourlyRecord& R) { return R.IsTotal; };
  // Keys 1 to 7 follow the columns of HourlyRowTexts: day, hour, two rates, then volume in, out
  // and both. A change of columns there has to be repeated here.
  SortReportRows(Records, State, TotalOnTop, IsTotal, [](const THourlyRecord& A, const THourlyRecord& B, int32_t K) {
    switch (K) {
      case 1: return CompareValues(A.Day, B.Day);
      case 2: return CompareValues(A.Hour, B.Hour);
      case 3: return CompareValues(A.AvgIn, B.AvgIn);
      case 4: return CompareValues(A.AvgOut, B.AvgOut);
      case 5: return CompareValues(A.In, B.In);
      case 6: return CompareValues(A.Out, B.Out);
      case 7: return CompareValues(A.In + A.Out, B.In + B.Out);
      default: return 0;
    }
  });
}

bool HourlySelectionDayIndex(const std::vector<THourlyRecord>& Records, int32_t State, int Selected, int& DayIndex) {
  if (Records.size() < 2 || State < -1 || State > 1) return false;
  if (Selected < 0 || Selected >= static_cast<int>(Records.size()) || Records[Selected].IsTotal) return false;
  // Counted from the newest listed day, which the graph's newest edge shows, in either date order.
  int32_t D0 = std::numeric_limits<int32_t>::min();
  for (const THourlyRecord& R : Records)
    if (!R.IsTotal) D0 = std::max(D0, R.Day);
  const int32_t Ds = Records[Selected].Day;
  const int32_t Lo = std::min(D0, Ds), Hi = std::max(D0, Ds);
  std::vector<int32_t> Days;
  for (const THourlyRecord& R : Records)
    if (!R.IsTotal && R.Day >= Lo && R.Day <= Hi && std::find(Days.begin(), Days.end(), R.Day) == Days.end())
      Days.push_back(R.Day);
  DayIndex = static_cast<int>(Days.size()) - 1;
  return true;
}

std::vector<TDayAxisCell> DayAxisCells(const std::vector<int32_t>& Days, int FirstIndex, bool LeftToRight,
                                       int ClientLeft, int ClientRight) {
  std::vector<TDayAxisCell> Cells;
  const int N = static_cast<int>(Days.size());
  if (LeftToRight) {
    // A cell is added while more than 48 pixels remain from its starting edge: between 0 and 100,
    // cells start at 0, 24 and 48. A negative FirstIndex begins at the first day.
    for (int I = std::max(FirstIndex, 0), X = ClientLeft; X < ClientRight - 48 && I < N; ++I, X += 24)
      Cells.push_back({X, X + 24, Days[I]});
  } else {
    for (int I = std::max(FirstIndex, 0), X = ClientRight; ClientLeft + 48 < X && I < N; ++I, X -= 24)
      Cells.push_back({X - 24, X, Days[I]});
  }
  return Cells;
}
