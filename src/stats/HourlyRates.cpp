#include "stats/HourlyRates.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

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

void AppendDay(THourlyData& D, TSlots& Slots) {
  for (const auto& [In, Out] : Slots) {
    D.InRates.push_back(In);
    D.OutRates.push_back(Out);
  }
  Slots.fill({0, 0});
}

}  // namespace

THourlyData LoadHourlyRates(TDiskDB& DB, const THourlyOptions& Options) {
  THourlyData D;
  std::string SQL =
      "SELECT DAY, HOUR, STATUS, COALESCE(SUM(DATA_IN), 0) / 3600, COALESCE(SUM(DATA_OUT), 0) / 3600,\n"
      "COALESCE(SUM(DATA_IN), 0), COALESCE(SUM(DATA_OUT), 0)\n";
  SQL += Options.SyncInstances ? "FROM total_usage_with_status\n" : "FROM usage_with_status\n";
  SQL += "WHERE STATUS <> 'I'";
  if (Options.UserFilterOn) SQL += "\nAND USER_NAME = :user";
  if (Options.OutputLimit > 0) {
    int Day;
    TTimeParts T;
    DecodeDateTime(Options.Now, Day, T);
    const int64_t From = static_cast<int64_t>(Day) * 24 + T.Hour - Options.OutputLimit;
    SQL += "\nAND (DAY * 24 + HOUR > " + std::to_string(From) + ")";
  }
  SQL += "\nGROUP BY DAY, HOUR, STATUS\nORDER BY DAY, HOUR, STATUS";

  TSlots Slots{};
  int32_t Current = 0;
  {
    TQueryScope Scope(DB);
    DB.OpenQuery(SQL);
    if (Options.UserFilterOn) DB.SetParamByNameAsString("user", Options.UserFilterName);
    while (DB.Next()) {
      THourlyRecord R;
      R.Day = DB.GetFieldAsInt(0);
      const int32_t Hour = DB.GetFieldAsInt(1);
      TFX_ASSERT(Hour >= 0 && Hour <= 23);
      R.Hour = static_cast<uint8_t>(Hour);
      R.Status = StatusOf(DB.GetFieldAsString(2));
      R.AvgIn = static_cast<uint64_t>(DB.GetFieldAsInt64(3));
      R.AvgOut = static_cast<uint64_t>(DB.GetFieldAsInt64(4));
      R.In = static_cast<uint64_t>(DB.GetFieldAsInt64(5));
      R.Out = static_cast<uint64_t>(DB.GetFieldAsInt64(6));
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
  }
  // Each day with usage gives 24 points; an empty result gives one day of zeros.
  AppendDay(D, Slots);

  if (Options.Descending) std::reverse(D.Records.begin(), D.Records.end());
  THourlyRecord Total;
  Total.IsTotal = true;
  for (const THourlyRecord& R : D.Records) {
    if (std::find(D.AxisDays.begin(), D.AxisDays.end(), R.Day) == D.AxisDays.end()) D.AxisDays.push_back(R.Day);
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
    for (int I = std::max(FirstIndex, 0), X = ClientLeft; X < ClientRight - 48 && I < N; ++I, X += 24)
      Cells.push_back({X, X + 24, Days[I]});
  } else {
    for (int I = std::max(FirstIndex, 0), X = ClientRight; ClientLeft + 48 < X && I < N; ++I, X -= 24)
      Cells.push_back({X - 24, X, Days[I]});
  }
  return Cells;
}
