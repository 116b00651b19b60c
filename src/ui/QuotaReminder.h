#pragma once
// The choices of the quota warning's "remind me again" window and what they write. The quota model
// owns QuotaNextNotify and QuotaReminderType; it is reached through hooks that the program installs,
// while QuotaOverusePercentage is a settings variable of its own.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/DateTime.h"

enum TRemindDelay : uint8_t { rdOneHour, rdOneDay, rdThreeDays, rdAWeek, rdNeverInThisPeriod };

// The delays' texts in TRemindDelay order, translated.
std::vector<std::string> RemindDelayTexts();
// The percentages offered above Current: each multiple of 5 above it up to 100; just 100 from 95 on.
std::vector<int> ReminderPercentages(int Current);
std::string PercentText(int Percentage);
// Whether a stored reminder type (0 by time, 1 by usage) means by usage; another value fails an
// assertion.
bool RemindsByUsage(int ReminderType);

struct TQuotaReminder {
  TDateTime NextNotify = 0;
  uint8_t ReminderType = 0;
  int OverusePercentage = 0;  // by usage only
};
// By time: the delay from Now, or the end of PeriodLastDay (23:59:59.999). By usage: from Now on,
// at Percentage.
TQuotaReminder QuotaReminderChoice(bool ByUsage, TRemindDelay Delay, int Percentage, TDateTime Now,
                                   int PeriodLastDay);

struct TQuotaReminderHooks {
  std::function<int()> ReminderType;   // QuotaReminderType of the quota model
  std::function<int()> PeriodLastDay;  // the last day of the current quota period
  std::function<void(TDateTime NextNotify, uint8_t ReminderType)> Store;  // into the quota model
};
void SetQuotaReminderHooks(TQuotaReminderHooks Hooks);
// The stored reminder type; 0 without hooks.
int StoredReminderType();
// The last day of the current quota period; without hooks, today.
int CurrentQuotaPeriodLastDay();
// Writes the choice (the model's values through the hooks, QuotaOverusePercentage for a reminder by
// usage) and saves the settings.
void ApplyQuotaReminder(const TQuotaReminder& Choice);
