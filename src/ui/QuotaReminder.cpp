/*
 * Builds the choices of the quota reminder and turns the one taken into a time and type to store.
 * The program's data is reached through a shared set of hooks, which have to be installed before a
 * choice can be stored through them; the readers have fallbacks until then.
 */
#include "ui/QuotaReminder.h"

#include "common/Exceptions.h"
#include "common/Language.h"
#include "engine/Settings.h"
#include "ui/SettingsSaver.h"

namespace {
TQuotaReminderHooks& Hooks() {
  // Created on first use, so hooks can be installed even while other static objects are being set
  // up.
  static TQuotaReminderHooks H;
  return H;
}
}  // namespace

std::vector<std::string> RemindDelayTexts() {
  return {Translate("One hour"), Translate("One day"), Translate("Three days"), Translate("A week"),
          Translate("Never in this period")};
}

std::vector<int> ReminderPercentages(int Current) {
  if (Current >= 100) return {100};
  std::vector<int> R;
  // Only steps above the current usage are offered: 80 gives 85, 90, 95 and 100. Below 100 the
  // list is never empty, since 100 itself qualifies.
  for (int P = 5; P <= 100; P += 5)
    if (P > Current) R.push_back(P);
  return R;
}

std::string PercentText(int Percentage) { return std::to_string(Percentage) + "%"; }

bool RemindsByUsage(int ReminderType) {
  TFX_ASSERT(ReminderType == 0 || ReminderType == 1);
  return ReminderType == 1;
}

TQuotaReminder QuotaReminderChoice(bool ByUsage, TRemindDelay Delay, int Percentage, TDateTime Now,
                                   int PeriodLastDay) {
  TQuotaReminder R;
  if (ByUsage) {
    R.NextNotify = Now;
    R.ReminderType = 1;
    R.OverusePercentage = Percentage;
    return R;
  }
  switch (Delay) {
    // Times count in days, so an hour is 1/24.
    case rdOneHour: R.NextNotify = Now + 1.0 / 24; break;
    case rdOneDay: R.NextNotify = Now + 1; break;
    case rdThreeDays: R.NextNotify = Now + 3; break;
    case rdAWeek: R.NextNotify = Now + 7; break;
    // The last millisecond of the period's last day.
    case rdNeverInThisPeriod: R.NextNotify = PeriodLastDay + EncodeTime(23, 59, 59, 999); break;
  }
  return R;
}

void SetQuotaReminderHooks(TQuotaReminderHooks H) { Hooks() = std::move(H); }

int StoredReminderType() { return Hooks().ReminderType ? Hooks().ReminderType() : 0; }

// Without the hook today counts as the period's last day.
int CurrentQuotaPeriodLastDay() { return Hooks().PeriodLastDay ? Hooks().PeriodLastDay() : DayNumberOf(Now()); }

void ApplyQuotaReminder(const TQuotaReminder& Choice) {
  if (Hooks().Store) Hooks().Store(Choice.NextNotify, Choice.ReminderType);
  // A reminder by delay leaves the earlier percentage as it was.
  if (Choice.ReminderType == 1) QuotaOverusePercentage = static_cast<uint16_t>(Choice.OverusePercentage);
  // Saved last, so that the changes above are already in place.
  SaveAllSettings();
}
