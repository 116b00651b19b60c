#pragma once
// The short usage reports of the tray hint, the click balloon and the graph window's information
// panel: a title and a text for each information kind. GUI thread only (it reads the settings).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/DiskDB.h"
#include "engine/RasApi.h"

enum TInfoKind : uint8_t {
  ikCurrentRate = 0,
  ikDaily = 1,
  ikDialupDuration = 2,
  ikWeekly = 3,
  ikMonthly = 4,
  ikSession = 5,
};

// The usage figures of the reports.
class IInfoFigures {
public:
  virtual ~IInfoFigures() = default;
  // Today's, this week's or this month's totals under the hour filter (0 all, 1 on-peak, 2
  // off-peak), or for ikDialupDuration today's totals with their dial-up seconds.
  virtual TUsageSum GetPeriodUsage(TInfoKind Kind, uint8_t HoursShown) = 0;
  // The running session's totals, its running time as the caption.
  virtual TUsageSum GetSessionUsage() = 0;
};

// The figures of a usage database: each period query holds the database's lock; the session
// totals belong to the GUI thread and are read without it. No database raises an Exception, which
// the report shows like any other database error.
class TDiskDBInfoFigures : public IInfoFigures {
public:
  explicit TDiskDBInfoFigures(TDiskDB* DB) : FDB(DB) {}
  TUsageSum GetPeriodUsage(TInfoKind Kind, uint8_t HoursShown) override;
  TUsageSum GetSessionUsage() override;

private:
  TDiskDB& DB();
  TDiskDB* FDB;
};

// An active dial-up connection; no line speed when its statistics could not be read.
struct TDialupLine {
  std::string EntryName;
  std::optional<uint64_t> LineSpeedBps;
};

class IDialupLines {
public:
  virtual ~IDialupLines() = default;
  virtual std::vector<TDialupLine> GetDialupLines() = 0;
};

// The active connections of the system's remote access service, each with the line speed of its
// statistics.
class TRasDialupLines : public IDialupLines {
public:
  explicit TRasDialupLines(const IRasApi& Ras) : FRas(Ras) {}
  std::vector<TDialupLine> GetDialupLines() override;

private:
  const IRasApi& FRas;
};

struct TInfoSources {
  IInfoFigures& Figures;
  IDialupLines& Dialup;
  // The current rates: the means of the tick's averaging windows, bytes per second.
  uint64_t MeanIn = 0, MeanOut = 0;
  // The monitored entry's name (AdapterDisplayName).
  std::string AdapterName;
};

// Title and Text of an information kind. An Exception on the way (a database error) never
// escapes: the title is then "DB Error" and the text its message.
void BuildInfoText(int Kind, const TInfoSources& Sources, std::string& Title, std::string& Text);

// The interface line: Name cut to the length of the longest translated all-connections name.
std::string InfoAdapterLine(const std::string& Name);
