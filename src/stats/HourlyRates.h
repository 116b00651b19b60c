#pragma once
// The rows and the graph of the Hourly Rates page: every metered hour with usage, its average rates
// and volumes, one graph point per hour with 24 points for each day that has usage, and the days
// of the axis under the graph.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Conversion.h"
#include "common/DateTime.h"
#include "engine/DiskDB.h"
#include "ui/ListViewModel.h"

enum THourlyStatus : uint8_t { hrOnPeak = 0, hrOffPeak = 1, hrIgnored = 2 };

struct THourlyRecord {
  uint64_t AvgIn = 0, AvgOut = 0;  // bytes per second, averaged over the hour
  uint64_t In = 0, Out = 0;        // bytes of the hour
  int32_t Day = 0;
  uint8_t Hour = 0;
  uint8_t Status = hrOnPeak;
  bool IsTotal = false;
};

struct THourlyOptions {
  bool SyncInstances = false;  // the LAN peers' rows too
  bool UserFilterOn = false;
  std::string UserFilterName;
  int32_t OutputLimit = 0;  // HourlyReportOutputLimit: only the last N hours; 0 all
  TDateTime Now = 0;        // the local time that the limit counts back from
  bool Descending = false;  // DescendingOrderInReports
  bool TotalOnTop = false;  // ShowTotalOnTop
};

struct THourlyData {
  std::vector<THourlyRecord> Records;  // in list order, with the total record
  std::vector<uint64_t> InRates, OutRates;  // the graph's points, oldest first
  std::vector<int32_t> AxisDays;  // each record's day once, newest first (the graph's newest edge)
};

// What the rows of the database give: the bytes of each metered hour that the options admit, by hour
// index in order, and the hour map they were read with.
struct THourlySums {
  struct THour {
    int64_t Index = 0;  // day * 24 + hour
    int64_t In = 0, Out = 0;
  };
  std::vector<THour> Hours;
  std::array<char, 7 * 24> Map{};  // the status letter by weekday and hour, 0 where the map has none
};
// Reads no setting, so it may run on a worker over a connection of its own; the caller holds the
// connection's lock where it needs one.
THourlySums ReadHourlySums(TSQLiteDB& DB, const THourlyOptions& Options);
// The records, the graph's points and the axis' days, in display form (adjusted and swapped, as the
// settings say): on the GUI thread.
THourlyData BuildHourlyData(const THourlySums& Sums, const THourlyOptions& Options);
// Both, under the database lock.
THourlyData LoadHourlyRates(TDiskDB& DB, const THourlyOptions& Options);

// The row's texts; Unit is the rate unit of the settings (0 bytes, 1 bits per second).
TListItemModel HourlyRowTexts(const THourlyRecord& R, const TUnitFormat& Format, uint8_t Unit);

// The sort state is +-(column + 1), 0 at start; a click on the same column turns it round.
void HourlyColumnClick(int32_t& State, int Column);
// Sorts by the state's column (the total record first with TotalOnTop, else last).
void SortHourlyRecords(std::vector<THourlyRecord>& Records, int32_t State, bool TotalOnTop);

// Where the graph goes when the row Selected is chosen: the index of its day among the listed
// days, counted from the newest listed day. False when the list is not in date order, holds fewer
// than two records, or the total record is chosen.
bool HourlySelectionDayIndex(const std::vector<THourlyRecord>& Records, int32_t State, int Selected, int& DayIndex);

// One day's label of the axis: the day drawn centred from Left to Right.
struct TDayAxisCell {
  int Left = 0, Right = 0;
  int32_t Day = 0;
};
// Each day takes 24 pixels from the graph's newest edge, FirstIndex first; 48 pixels stay free at
// the far end.
std::vector<TDayAxisCell> DayAxisCells(const std::vector<int32_t>& Days, int FirstIndex, bool LeftToRight,
                                       int ClientLeft, int ClientRight);
