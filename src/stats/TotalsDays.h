#pragma once
// The per-day sums behind the statistics window's period pages, and what those pages make of them:
// the days of the database under the window's filters, the weeks and months they fall into, the
// captions of days and periods, the custom range and the menu of the last twelve months.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/HourStatus.h"
#include "platform/Locale.h"

class TDiskDB;

// One day's sums in display form.
struct TDayRecord {
  int32_t Day = 0;
  uint64_t Received = 0;
  uint64_t Sent = 0;
  int32_t DialupSeconds = 0;
};

// The filters of one load.
struct TDaysQuery {
  bool SyncInstances = false;  // LAN peers' rows too
  bool UserFilterOn = false;
  std::string UserName;
  uint8_t HoursShown = 0;  // 0 all hours, 1 on-peak, 2 off-peak
  bool Descending = true;
};

// The statement of a load over the rows, and the one over the day sums that gives the same days; with
// the user filter on, the name is their one parameter.
std::string DaysStatement(const TDaysQuery& Query);
std::string SummedDaysStatement(const TDaysQuery& Query);
// Whether the unsaved traffic of the current hour belongs to a report of HoursShown.
bool CurrentHourCounts(uint8_t HoursShown, THourStatus Status);
// Replaces Days with the database's days under Query, today's with the pending totals when the
// current hour counts. A database error propagates, leaving the days read until then.
void LoadDays(TDiskDB& DB, const TDaysQuery& Query, int32_t Today, std::vector<TDayRecord>& Days);

// A week or a month of a report and its sums.
class TReportPeriod {
public:
  virtual ~TReportPeriod() = default;
  int32_t EndDay = 0, StartDay = 0;
  uint64_t Received = 0, Sent = 0;
  int32_t DialupSeconds = 0;
  virtual void SetPeriod(int32_t Day) = 0;
  bool Contains(int32_t Day) const { return StartDay <= Day && Day <= EndDay; }
  void AddUsage(uint64_t In, uint64_t Out, int32_t Dialup);
};

class TReportWeekPeriod : public TReportPeriod {
public:
  explicit TReportWeekPeriod(int32_t Day) { SetPeriod(Day); }
  void SetPeriod(int32_t Day) override;
};

class TReportMonthPeriod : public TReportPeriod {
public:
  explicit TReportMonthPeriod(int32_t Day) { SetPeriod(Day); }
  void SetPeriod(int32_t Day) override;
};

using TReportPeriods = std::vector<std::unique_ptr<TReportPeriod>>;
// The weeks (Monthly false) or months of the days, each with its days' sums, sorted by first day.
TReportPeriods GroupDays(const std::vector<TDayRecord>& Days, bool Monthly, bool Descending);

// A day row: the locale's short date, and "dd MMM" under its chart column.
std::string DayCaption(int32_t Day, const TLocaleFormats& F);
std::string DayChartCaption(int32_t Day, const TLocaleFormats& F);
// A week or month row: "first - last" in short dates, or "2024 Jan" for calendar months
// (MonthStartsOn 1); ChartCaption gets the text under its chart column.
std::string PeriodCaption(const TReportPeriod& P, bool Monthly, const TLocaleFormats& F, std::string& ChartCaption);

// The days of Days from From to To, both included, in either order.
std::vector<TDayRecord> DaysInRange(const std::vector<TDayRecord>& Days, int32_t From, int32_t To);

struct TCustomMonthItem {
  std::string Caption;  // "2024 January"
  int32_t Day = 0;      // a day in that month
};
// Today's month and the eleven before it, newest first.
std::vector<TCustomMonthItem> CustomMonthItems(int32_t Today, const TLocaleFormats& F);
// The monthly period that begins in the month of Day.
void CustomMonthRange(int32_t Day, int32_t& From, int32_t& To);
