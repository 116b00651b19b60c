#pragma once
// The one traffic or dial-up-time quota: its settings (section "Quota"), the allowance, the amounts
// used in the current period, the over-use test and the texts of the quota window and warnings.
#include <cstdint>
#include <string>

#include "common/Conversion.h"
#include "common/DateTime.h"
#include "common/IniFile.h"

class TDiskDB;

enum TQuotaType : uint8_t { qtDaily = 0, qtWeekly = 1, qtMonthly = 2, qtSlidingWindow = 3 };
enum TQuotaHours : uint8_t { qhFlatRate = 0, qhOnOffPeak = 1 };
enum TQuotaTraffic : uint8_t { qtrAll = 0, qtrDownloads = 1, qtrUploads = 2, qtrDialupDuration = 3 };
// How the last over-use warning was put off.
enum TQuotaReminderType : uint8_t { qrByTime = 0, qrByPercentage = 1 };

class TQuotaSetup {
public:
  // Read without range checks, as stored; the operations that meet a value out of range fail an
  // assertion instead.
  uint8_t QuotaType = qtDaily;
  uint8_t QuotaHours = qhFlatRate;
  uint8_t QuotaTraffic = qtrAll;
  uint8_t QuotaUnit = 0;  // 0, 1, 2: KB, MB, GB for traffic; h, min, s for dial-up duration
  uint32_t OnPeakAllowance = 0;   // in units; with a flat rate the one allowance
  uint32_t OffPeakAllowance = 0;  // counts only with on/off-peak
  TDateTime QuotaNextNotify = 0;  // no over-use warning before this local moment
  int32_t SlidingWindowHours = 24;
  uint8_t QuotaReminderType = qrByTime;

  // The program's one period arithmetic, here for every caller that thinks of periods as the quota's.
  static void GetPeriodBounds(uint8_t PeriodType, int32_t& StartDay, int32_t& EndDay, int32_t Day = 0);
  // The period of QuotaType that holds today (the sliding window's day is today).
  void GetQuotaPeriod(int32_t& StartDay, int32_t& EndDay) const;
  // Hour indexes of the sliding window, both included: SlidingWindowHours + 1 hour rows.
  void GetSlidingHourRange(int32_t& FromHour, int32_t& NowHour) const;
  // In bytes, or in seconds for dial-up duration.
  void GetAllowance(uint64_t& OnPeak, uint64_t& OffPeak) const;
  uint64_t GetTotalAllowance() const;
  // Amounts used in the current period (bytes or seconds), under the database's lock.
  void GetUsed(TDiskDB& DB, uint64_t& OnPeakUsed, uint64_t& OffPeakUsed) const;
  void GetUsed(uint64_t& OnPeakUsed, uint64_t& OffPeakUsed) const;  // of the process's database
  // True when the percentage used (either one, on/off-peak) reaches Threshold; PercentText is
  // "80%", or "50% on-peak / 85% off-peak".
  bool CheckOveruse(TDiskDB& DB, int Threshold, std::string& PercentText) const;
  bool CheckOveruse(int Threshold, std::string& PercentText) const;
  // Used * 100 / Allowance rounded half to even; an allowance of 0 counts as fully used.
  static int Percentage(uint64_t Used, uint64_t Allowance);

  std::string GetPeriodText() const;
  std::string GetSummaryText() const;
  std::string GetTypeText() const;
  std::string GetHoursText() const;
  std::string GetTrafficText() const;
  std::string GetUnitText() const;
  std::string GetSlidingWindowText() const;
  // A volume, or a duration for dial-up duration, in the given unit settings.
  std::string FormatQuotaValue(uint64_t Value, const TUnitFormat& Units) const;
  std::string FormatQuotaValue(uint64_t Value) const;  // in the current unit settings

  // Section "Quota": the settings store's load and save of the quota's own keys.
  void Load(TCustomIniFile& Store);
  void Save(TCustomIniFile& Store) const;
};

// The quota of the process, for its whole life.
extern TQuotaSetup QuotaSetup;

// Makes the settings load and save hand section "Quota" to QuotaSetup (before the section's other
// keys); call once at start-up, before the settings are loaded.
void RegisterQuotaSettings();
