#pragma once
// The rows of the At a Glance page: per user the traffic of today, this week, this month and this
// year, in groups for all hours, on-peak and off-peak hours, and per dial-up connection the dial-up
// volume and time of the same periods.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/Conversion.h"
#include "engine/DiskDB.h"
#include "ui/ListViewModel.h"

enum TAtGlanceGroup : int { agAllTraffic = 0, agOnPeak = 1, agOffPeak = 2, agDialupVolume = 3, agDialupDuration = 4 };

// The data of one row. A group's total row has a name of 255 spaces and every bit set in its
// values, so that it sorts after every row by value and before every name.
struct TAtGlanceHolder {
  std::string Name;
  uint64_t Today = 0, Week = 0, Month = 0, Year = 0;  // seconds in the dial-up time group, else bytes
  bool IsTotal() const { return Today == UINT64_MAX; }
  static TAtGlanceHolder Total();
};

struct TAtGlanceRow {
  int Group = agAllTraffic;
  int ImageIndex = 0;  // 0 a row, 1 a total row
  TListItemModel Texts;
  TAtGlanceHolder Holder;
};

struct TAtGlanceOptions {
  int32_t Today = 0;  // the current local day number
  bool PeakHours = false;  // ShowPeakHrFeatures
  bool Dialup = false;     // ShowDialupFeatures
  TUnitFormat Format;
};

// The groups shown, in order, with their translated headers.
std::vector<std::pair<int, std::string>> AtGlanceGroups(const TAtGlanceOptions& Options);
// Every row of every group, each group ending with its total row; under the database lock.
std::vector<TAtGlanceRow> BuildAtGlance(TDiskDB& DB, const TAtGlanceOptions& Options);
// Its halves. The periods summed: today, its week and month (by the settings), its year up to today.
struct TAtGlancePeriods {
  int32_t Today = 0, WeekFrom = 0, WeekTo = 0, MonthFrom = 0, MonthTo = 0, YearFrom = 0;
};
TAtGlancePeriods AtGlancePeriods(int32_t Today);
// Every group's rows with their values as stored, without texts or total rows (Summed: the sums are
// current and may be read); any connection, any thread.
std::vector<TAtGlanceRow> ReadAtGlance(TSQLiteDB& DB, bool Summed, const TAtGlanceOptions& Options,
                                       const TAtGlancePeriods& Periods);
// The rows as the list shows them: the users' volumes adjusted, the texts, each group's total row.
std::vector<TAtGlanceRow> AtGlanceRowsOf(const std::vector<TAtGlanceRow>& Read, const TAtGlanceOptions& Options);

// The sort state: +-(column + 1); clicking the same column again turns the direction round.
void AtGlanceColumnClick(int32_t& Tag, int Column);
// <0, 0, >0 by the column of Tag (0 counts as +1); names by ordinal comparison.
int CompareAtGlance(const TAtGlanceHolder& A, const TAtGlanceHolder& B, int32_t Tag);
// Sorts the rows within their groups; the groups keep their order.
void SortAtGlance(std::vector<TAtGlanceRow>& Rows, int32_t Tag);
