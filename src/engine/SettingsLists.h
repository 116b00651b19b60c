#pragma once
// The list sections that the settings store loads and saves itself, and the checks it applies after
// a section is read.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "common/Guid.h"
#include "common/IniFile.h"
#include "platform/Screen.h"

struct TGraphBounds;

// The list-view column widths, section "Columns" only, not tied to a file.
extern TMemIniFile ColumnWidthIni;

// The manually configured LAN exchange peers; read and written under Lock.
struct TSyncWithHost {
  uint32_t Address = 0;  // IPv4, network byte order
  std::string Name;      // empty: shown as the dotted address
};
struct TSyncWithHosts {
  std::mutex Lock;
  std::vector<TSyncWithHost> Items;
};
extern TSyncWithHosts SyncWithHosts;

// One scheduled report as stored.
struct TAutoReportItem {
  TGuid ID;
  uint8_t Period = 0;  // 0 daily, 1 weekly, 2 monthly
  uint8_t Output = 0;  // 0 e-mail, 1 file
  std::string Target;
  uint8_t Format = 0;  // 0 HTML, 1 CSV
  TDateTime LastRun = 0;  // first day of the period of the last successful run; 0 never
};
extern std::vector<TAutoReportItem> AutoReportList;

// A list section holds at most this many items; a larger stored count is taken as this many, so a
// damaged count cannot keep the start-up reading for hours.
constexpr int64_t MaxListItems = 10000;
// The "Count" key of a list section, limited to 0..MaxListItems.
int64_t ReadCount(TCustomIniFile& Store, const std::string& Section);

void LoadColumns(TCustomIniFile& Store);
void SaveColumns(TCustomIniFile& Store);
void LoadSyncWith(TCustomIniFile& Store);
void SaveSyncWith(TCustomIniFile& Store);
// An item whose identifier is not a GUID text is left out; the others load.
void LoadAutoReports(TCustomIniFile& Store);
void SaveAutoReports(TCustomIniFile& Store);

// Keeps the window where it was when it overlaps a monitor; otherwise centres it on the primary
// screen, each direction on its own.
void CheckGraphPosition(TGraphBounds& Bounds, const TScreenInfo& Screen);
// Moves a custom range that does not contain Today by whole lengths until it does, backwards as well
// as forwards, then pulls an end that lies more than 12 months from Now to Today. A range whose end
// lies before its start becomes the last month.
void ShiftCustomDateRange(int32_t& From, int32_t& To, TDateTime Now);
