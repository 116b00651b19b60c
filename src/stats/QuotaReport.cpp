/*
 * Turns the quota settings and the amounts used into the rows and gauge figures of the quota
 * window. BuildQuotaReport takes the period and the allowance from the quota, derives the days
 * left, and from these the period band and the suggested daily usage. The remaining functions are
 * plain rules for the options and the setup dialog and share no state.
 */
#include "stats/QuotaReport.h"

#include <cmath>
#include <limits>

#include "common/Format.h"
#include "common/Language.h"
#include "engine/DiskDB.h"

namespace {

// The nearest integer, a half to the even neighbour.
int64_t RoundEven(double Value) {
  const double R = std::nearbyint(Value);
  // Just below 2^63 (about 9.22e18): converting a double beyond the int64_t range is undefined, so
  // the value is cut first.
  constexpr double Limit = 9.2e18;
  return static_cast<int64_t>(std::max(-Limit, std::min(R, Limit)));
}

// Signed on purpose: over-use gives a negative rest, where an unsigned difference would wrap to a
// huge one.
int64_t Left(uint64_t Allowance, uint64_t Used) {
  return static_cast<int64_t>(Allowance) - static_cast<int64_t>(Used);
}

}  // namespace

int QuotaDaysLeft(TDateTime Now, int32_t EndDay) {
  if (DayNumberOf(Now) >= EndDay) return 1;
  // With EndDay 45010 and Now 45007.5, 2.5 is cut to 2 and the result is 4: the days 45007 to
  // 45010.
  return static_cast<int>(std::trunc(EndDay - Now)) + 2;
}

int QuotaPeriodPercent(int DaysLeft, int32_t StartDay, int32_t EndDay) {
  if (DaysLeft == 0 || EndDay == StartDay) return 0;
  // For a week from day 100 to 106 the divisor is 6. With 4 days left the result is 100 - 67 = 33;
  // on the first day, with 7 left, it is 100 - 117 = -17, which draws no band.
  return 100 - static_cast<int>(RoundEven(DaysLeft * 100.0 / (EndDay - StartDay)));
}

TQuotaReport BuildQuotaReport(const TQuotaSetup& Quota, TDateTime Now, uint64_t OnPeakUsed, uint64_t OffPeakUsed) {
  TQuotaReport R;
  int32_t StartDay, EndDay;
  // The period is the one that holds today by the clock, so Now has to be the current moment for
  // the days left to fit it.
  Quota.GetQuotaPeriod(StartDay, EndDay);
  uint64_t Allowed[2];
  Quota.GetAllowance(Allowed[0], Allowed[1]);
  const uint64_t Used[2] = {OnPeakUsed, OffPeakUsed};
  const bool OnOff = Quota.QuotaHours == qhOnOffPeak;
  R.SecondGauge = OnOff;
  R.DaysLeft = QuotaDaysLeft(Now, EndDay);
  R.PeriodPercent = QuotaPeriodPercent(R.DaysLeft, StartDay, EndDay);

  const bool Counted = Quota.QuotaType == qtWeekly || Quota.QuotaType == qtMonthly;
  R.Rows.push_back({Translate("Period"), qiPeriod,
                    Counted ? TranslateFormat("%s (%d days left)", Quota.GetPeriodText(), R.DaysLeft)
                            : Quota.GetPeriodText()});

  const int Parts = OnOff ? 2 : 1;
  // Index 0 is on-peak or the one allowance, 1 is off-peak; with a flat rate the second element
  // stays unset and must not be read.
  int64_t LeftOf[2];
  for (int P = 0; P < Parts; ++P) {
    R.Progress[P] = std::min(TQuotaSetup::Percentage(Used[P], Allowed[P]), 100);
    LeftOf[P] = Left(Allowed[P], Used[P]);
    const uint64_t Shown = LeftOf[P] < 1 ? 0 : static_cast<uint64_t>(LeftOf[P]);
    static constexpr std::string_view Captions[] = {TranslatableText("Used On-Peak"),
                                                    TranslatableText("Used Off-Peak")};
    R.Rows.push_back({OnOff ? Translate(Captions[P]) : Translate("Used"), qiUsed,
                      TranslateFormat("%s of %s with %s left", Quota.FormatQuotaValue(Used[P]),
                                      Quota.FormatQuotaValue(Allowed[P]), Quota.FormatQuotaValue(Shown)),
                      P});
  }

  // With 700 MB left and 7 days to go the suggestion is 100 MB; a sliding window of 36 hours with
  // 300 MB left gives 300 * 24 / 36 = 200 MB. DaysLeft is at least 1 here, so the division is
  // defined.
  auto Suggestion = [&](int P, std::string_view Exceeded) {
    if (LeftOf[P] < 1) return Translate(Exceeded);
    // A sliding window always holds the current hour, also when it is stored as 0 hours or fewer.
    const int64_t Daily =
        Quota.QuotaType == qtSlidingWindow
            ? RoundEven(static_cast<double>(LeftOf[P]) * 24 / std::max(Quota.SlidingWindowHours, int32_t{1}))
            : LeftOf[P] / R.DaysLeft;
    return Quota.FormatQuotaValue(static_cast<uint64_t>(std::max<int64_t>(Daily, 0)));
  };
  const std::string Suggested =
      OnOff ? Translate("On-peak") + " " + Suggestion(0, "quota exceeded") + " : " + Translate("Off-peak") + " " +
                  Suggestion(1, "quota exceeded")
            : Suggestion(0, "Quota exceeded");
  R.Rows.push_back({Translate("Suggested daily usage"), qiSuggested, Suggested});
  return R;
}

TQuotaReport BuildQuotaReport(const TQuotaSetup& Quota, TDiskDB& DB) {
  uint64_t On, Off;
  Quota.GetUsed(DB, On, Off);
  return BuildQuotaReport(Quota, Now(), On, Off);
}

TQuotaOptionStates QuotaOptionStates(bool PasswordSet, bool Unlocked, bool MessageChecked, bool SendEmailChecked) {
  TQuotaOptionStates S;
  // Each option needs the one before it, so a locked window disables them all.
  S.Message = !PasswordSet || Unlocked;
  S.SendEmail = S.Message && MessageChecked;
  S.ConfigEmail = S.SendEmail && SendEmailChecked;
  return S;
}

std::string QuotaSendEmailCaption(const std::string& Server, const std::string& Recipient) {
  return TranslateFormat("Also send an e-mail to %s", !Server.empty() && !Recipient.empty()
                                                          ? Recipient
                                                          : Translate("<not configured>"));
}

std::vector<std::string> QuotaUnitItems(uint8_t Traffic) {
  // The position in the list is the QuotaUnit value, so the order must stay as it is.
  if (Traffic == qtrDialupDuration) return {Translate("h"), Translate("min"), Translate("s")};
  return {Translate("KB"), Translate("MB"), Translate("GB")};
}

uint32_t ParseAllowance(const std::string& Text) {
  // Ten digits keep V far inside int64_t. Signs and spaces give 0, and so does 2147483648, which
  // is not cut to the maximum.
  if (Text.empty() || Text.size() > 10) return 0;
  int64_t V = 0;
  for (char C : Text) {
    if (C < '0' || C > '9') return 0;
    V = V * 10 + (C - '0');
  }
  return V > std::numeric_limits<int32_t>::max() ? 0 : static_cast<uint32_t>(V);
}
