#pragma once
// What the quota window shows: the rows of its report list with the two gauges' figures, the state of
// its warning options, and the setup dialog's small rules.
#include <cstdint>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "stats/Quota.h"

class TDiskDB;

enum TQuotaReportIcon { qiPeriod = 0, qiUsed = 1, qiSuggested = 2 };

struct TQuotaReportRow {
  std::string Caption;  // first column, translated
  int Icon = qiPeriod;
  std::string Text;  // second column
  int Gauge = -1;    // the gauge drawn in the third column: 0 on-peak (or the one), 1 off-peak
};

struct TQuotaReport {
  std::vector<TQuotaReportRow> Rows;
  int DaysLeft = 1;
  int PeriodPercent = 0;          // the band of both gauges; negative draws none
  int Progress[2] = {100, 100};   // per part, 0 ... 100
  bool SecondGauge = false;       // on/off-peak only
};

// Today and the end day counted, when today is before EndDay; else 1.
int QuotaDaysLeft(TDateTime Now, int32_t EndDay);
// How much of the period has passed, in percent of EndDay - StartDay; 0 for a one-day period.
int QuotaPeriodPercent(int DaysLeft, int32_t StartDay, int32_t EndDay);
// The report for the amounts used (bytes or seconds) at Now.
TQuotaReport BuildQuotaReport(const TQuotaSetup& Quota, TDateTime Now, uint64_t OnPeakUsed, uint64_t OffPeakUsed);
// The same over a usage database; its errors pass to the caller.
TQuotaReport BuildQuotaReport(const TQuotaSetup& Quota, TDiskDB& DB);

// The enabled state of the warning options.
struct TQuotaOptionStates {
  bool Message = false;      // the check box and the percentage editor
  bool SendEmail = false;
  bool ConfigEmail = false;  // the e-mail settings link
  bool BlockNet = false;     // never offered
};
// Unlocked without a settings password or once it was given.
TQuotaOptionStates QuotaOptionStates(bool PasswordSet, bool Unlocked, bool MessageChecked, bool SendEmailChecked);
// The send-mail option's caption naming the configured recipient.
std::string QuotaSendEmailCaption(const std::string& Server, const std::string& Recipient);

// The setup dialog's unit items for a traffic kind.
std::vector<std::string> QuotaUnitItems(uint8_t Traffic);
// An allowance edit's value: a decimal 32-bit number, else 0.
uint32_t ParseAllowance(const std::string& Text);
