/*
 * Checks the quota report, the quota option helpers and the gauge arithmetic against fixed
 * expected values. The fixture pins the clock, the locale and a weekly quota of 100 MB, so a test
 * changes just the day or the fields of Q it is about and then builds a report from the usage it
 * passes in. Expected amounts go through the same formatter as the report, so those checks cover
 * which amount is shown, not how it is written. The later tests use no fixture and bring their own
 * values.
 */
#include <gtest/gtest.h>

#include <limits>

#include "common/DateTime.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "platform/FakeClock.h"
#include "platform/Locale.h"
#include "stats/GaugeValues.h"
#include "stats/QuotaReport.h"

namespace {

// Week Monday 2024-03-11 to Sunday 2024-03-17; the clock is set per test.
class QuotaReportTest : public ::testing::Test {
protected:
  TFakeClock Clock{TLocalTime{2024, 3, 13, 10, 30, 0}};
  // Built from Clock, so it has to be declared after it; destruction in reverse order then keeps
  // Clock alive until this is gone.
  TScopedClock UseClock{Clock};
  TFixedLocale Fixed;
  TQuotaSetup Q;

  void SetUp() override {
    SetLocale(&Fixed);
    ResetSettingsToDefaults();
    WeekStartsOn = 1;
    Q.QuotaType = qtWeekly;
    Q.QuotaUnit = 1;  // MB
    Q.OnPeakAllowance = 100;
  }
  void TearDown() override {
    ResetSettingsToDefaults();
    // The locale set in SetUp is a member of this fixture, so it must be unset before the fixture
    // object is destroyed.
    SetLocale(nullptr);
  }
  void At(int Day, int Hour = 10) { Clock.Set(TLocalTime{2024, 3, Day, Hour, 30, 0}); }
  // Really N percent of the on-peak allowance, which equals N megabytes only while that allowance
  // is 100 MB. With an allowance of 0 it gives 0 for every N.
  uint64_t MB(uint64_t N) const {
    uint64_t On, Off;
    Q.GetAllowance(On, Off);
    return On / 100 * N;
  }
  // Reads the clock at the call, so At() must come before the report it is meant for.
  TQuotaReport Report(uint64_t On, uint64_t Off = 0) { return BuildQuotaReport(Q, Now(), On, Off); }
};

}  // namespace

TEST_F(QuotaReportTest, DaysLeftAndPeriodBandOverTheWeek) {
  struct {
    int Day;
    int DaysLeft;
    int Band;
  } const Cases[] = {
      {11, 7, -17},  // Monday: the band would be negative and is not drawn
      {13, 5, 17},   // Wednesday
      {16, 2, 67},
      {17, 1, 83},   // Sunday: the last day
  };
  // Today counts as a day left: Wednesday the 13th gives 5, the 13th to the 17th. The expected
  // bands fit (6 - DaysLeft) * 100 / 6, rounded: 1/6 gives 17 on Wednesday, 5/6 gives 83 on Sunday
  // and -1/6 gives -17 on Monday.
  for (const auto& C : Cases) {
    At(C.Day);
    const TQuotaReport R = Report(MB(10));
    EXPECT_EQ(R.DaysLeft, C.DaysLeft) << C.Day;
    EXPECT_EQ(R.PeriodPercent, C.Band) << C.Day;
    EXPECT_EQ(R.Rows[0].Caption, "Period");
    EXPECT_EQ(R.Rows[0].Text, Q.GetPeriodText() + " (" + std::to_string(C.DaysLeft) + " days left)") << C.Day;
  }
  // Just before midnight the day still counts whole.
  At(13, 23);
  EXPECT_EQ(Report(0).DaysLeft, 5);
}

TEST_F(QuotaReportTest, FlatRateRowsAndGauge) {
  const TQuotaReport R = Report(MB(25));
  // An ASSERT, because the checks below index the rows and would read past the end of a shorter
  // list.
  ASSERT_EQ(R.Rows.size(), 3u);
  EXPECT_FALSE(R.SecondGauge);
  EXPECT_EQ(R.Progress[0], 25);
  EXPECT_EQ(R.Rows[1].Caption, "Used");
  EXPECT_EQ(R.Rows[1].Icon, qiUsed);
  EXPECT_EQ(R.Rows[1].Gauge, 0);
  EXPECT_EQ(R.Rows[1].Text, Q.FormatQuotaValue(MB(25)) + " of " + Q.FormatQuotaValue(MB(100)) + " with " +
                                Q.FormatQuotaValue(MB(75)) + " left");
  EXPECT_EQ(R.Rows[2].Caption, "Suggested daily usage");
  EXPECT_EQ(R.Rows[2].Icon, qiSuggested);
  // Gauge is an index into Progress; -1 marks a row that has no gauge.
  EXPECT_EQ(R.Rows[2].Gauge, -1);
  EXPECT_EQ(R.Rows[2].Text, Q.FormatQuotaValue(MB(75) / 5));  // integer division by the days left
}

TEST_F(QuotaReportTest, OverusedAndZeroAllowanceShowAFullGaugeAndNothingLeft) {
  // Two ways to have nothing left: 120 of 100 is held at 100 percent, and 0 of 0 must count as
  // full although no percentage can be divided out.
  for (uint32_t Allowance : {100u, 0u}) {
    Q.OnPeakAllowance = Allowance;
    const TQuotaReport R = Report(Allowance ? MB(120) : 0);
    EXPECT_EQ(R.Progress[0], 100) << Allowance;
    EXPECT_NE(R.Rows[1].Text.find(" with " + Q.FormatQuotaValue(0) + " left"), std::string::npos) << R.Rows[1].Text;
    EXPECT_EQ(R.Rows[2].Text, "Quota exceeded") << Allowance;
  }
}

TEST_F(QuotaReportTest, DailyAndSlidingPeriods) {
  Q.QuotaType = qtDaily;
  TQuotaReport R = Report(MB(40));
  EXPECT_EQ(R.Rows[0].Text, Q.GetPeriodText());  // the date alone
  EXPECT_EQ(R.PeriodPercent, 0);
  EXPECT_EQ(R.Rows[2].Text, Q.FormatQuotaValue(MB(60)));  // what is left

  Q.QuotaType = qtSlidingWindow;
  Q.SlidingWindowHours = 12;
  R = Report(MB(40));
  EXPECT_EQ(R.Rows[0].Text, "Last 12 hours");
  // The suggestion scales what is left from the window to a day: 60 MB * 24 / 12 hours = 120 MB.
  EXPECT_EQ(R.Rows[2].Text, Q.FormatQuotaValue(MB(120)));  // twice what is left

  // A window of no hours (or fewer) still holds the current hour: a day is 24 of them.
  for (int32_t Hours : {0, -3}) {
    SCOPED_TRACE(Hours);
    Q.SlidingWindowHours = Hours;
    R = Report(MB(40));
    EXPECT_EQ(R.Rows[2].Text, Q.FormatQuotaValue(MB(60) * 24));
  }
}

TEST_F(QuotaReportTest, OnOffPeakHasTwoGaugesAndOneSuggestionLine) {
  Q.QuotaHours = qhOnOffPeak;
  Q.OffPeakAllowance = 200;
  const TQuotaReport R = Report(MB(50), MB(250));
  ASSERT_EQ(R.Rows.size(), 4u);
  EXPECT_TRUE(R.SecondGauge);
  // Each gauge is measured against its own allowance: 50 of 100 MB gives 50, and 250 of 200 MB is
  // held at 100.
  EXPECT_EQ(R.Progress[0], 50);
  EXPECT_EQ(R.Progress[1], 100);
  EXPECT_EQ(R.Rows[1].Caption, "Used On-Peak");
  EXPECT_EQ(R.Rows[1].Gauge, 0);
  EXPECT_EQ(R.Rows[2].Caption, "Used Off-Peak");
  EXPECT_EQ(R.Rows[2].Gauge, 1);
  // Both halves share one row and are worked out separately: 50 MB over 5 days on-peak, while the
  // overused off-peak half shows its text in place of an amount.
  EXPECT_EQ(R.Rows[3].Text, "On-peak " + Q.FormatQuotaValue(MB(50) / 5) + " : Off-peak quota exceeded");
}

TEST(QuotaOptions, LockAndDependentControls) {
  struct {
    bool Password, Unlocked, Message, Send;
    bool WantMessage, WantSend, WantConfig;
  } const Cases[] = {
      {false, false, true, true, true, true, true},
      {false, false, false, true, true, false, false},
      {false, false, true, false, true, true, false},
      {true, false, true, true, false, false, false},  // locked by the password
      {true, true, true, true, true, true, true},
  };
  // The controls form a chain: the message box needs no lock, the e-mail box also needs Message,
  // and the configuration also needs Send. A password locks only until it is unlocked.
  for (const auto& C : Cases) {
    const TQuotaOptionStates S = QuotaOptionStates(C.Password, C.Unlocked, C.Message, C.Send);
    EXPECT_EQ(S.Message, C.WantMessage);
    EXPECT_EQ(S.SendEmail, C.WantSend);
    EXPECT_EQ(S.ConfigEmail, C.WantConfig);
    EXPECT_FALSE(S.BlockNet);
  }
  EXPECT_EQ(QuotaSendEmailCaption("smtp.test", "me@test"), "Also send an e-mail to me@test");
  // Server and address are both needed; either one empty gives the placeholder.
  EXPECT_EQ(QuotaSendEmailCaption("", "me@test"), "Also send an e-mail to <not configured>");
  EXPECT_EQ(QuotaSendEmailCaption("smtp.test", ""), "Also send an e-mail to <not configured>");
}

TEST(QuotaSetupRules, AllowanceTextsAndUnits) {
  EXPECT_EQ(ParseAllowance("250"), 250u);
  EXPECT_EQ(ParseAllowance("0042"), 42u);
  EXPECT_EQ(ParseAllowance("2147483647"), 2147483647u);
  // The largest accepted value is that of a signed 32-bit integer, although the result is
  // unsigned. Text that is empty, too large or not all digits gives 0, the same result as an
  // allowance of zero.
  for (const char* Bad : {"", "2147483648", "99999999999", "12a", "-5"}) EXPECT_EQ(ParseAllowance(Bad), 0u) << Bad;
  EXPECT_EQ(QuotaUnitItems(qtrDialupDuration), (std::vector<std::string>{"h", "min", "s"}));
  EXPECT_EQ(QuotaUnitItems(qtrUploads), (std::vector<std::string>{"KB", "MB", "GB"}));
}

TEST(GaugeValues, BoundsKeepProgressAndRefuseCrossing) {
  TGaugeValues G;
  EXPECT_FALSE(G.SetProgress(0));
  EXPECT_TRUE(G.SetProgress(150));  // held at 100
  EXPECT_EQ(G.Progress(), 100);
  EXPECT_TRUE(G.SetMaxValue(50));
  EXPECT_EQ(G.Progress(), 50);
  EXPECT_TRUE(G.SetMinValue(-50));
  EXPECT_EQ(G.Percent(), 100);
  EXPECT_TRUE(G.SetProgress(49));
  EXPECT_EQ(G.Percent(), 99);
  try {
    // The bounds are now -50 and 50, so a minimum of 60 would cross the maximum. The message ends
    // at 49, one below the maximum.
    G.SetMinValue(60);
    FAIL();
  } catch (const EInvalidOperation& E) {
    EXPECT_EQ(E.Message(), "Value must be between -2147483647 and 49");
  }
  try {
    G.SetMaxValue(-60);
    FAIL();
  } catch (const EInvalidOperation& E) {
    // The lower limit of -49 also shows that the refused minimum above left the old one of -50 in
    // place.
    EXPECT_EQ(E.Message(), "Value must be between -49 and 2147483647");
  }
  // The second argument lets the bounds cross, and the progress is still lifted to the new
  // minimum.
  EXPECT_TRUE(G.SetMinValue(60, true));  // while loading
  EXPECT_EQ(G.Progress(), 60);

  TGaugeValues Wide;
  Wide.SetMinValue(std::numeric_limits<int32_t>::min() + 1);
  Wide.SetMaxValue(std::numeric_limits<int32_t>::max());
  Wide.SetProgress(0);
  // The span is 4294967294, too large for 32 signed bits, so the percentage has to be worked out
  // in a wider type.
  EXPECT_EQ(Wide.Percent(), 50);  // no overflow of the span
  // A repaint only when the shown, truncated percentage moves.
  TGaugeValues Fine;
  Fine.SetMaxValue(1000);
  // On a range of 0 to 1000, 9 still shows 0 percent, 10 moves it to 1 and 19 stays there.
  EXPECT_FALSE(Fine.SetProgress(9));
  EXPECT_TRUE(Fine.SetProgress(10));
  EXPECT_FALSE(Fine.SetProgress(19));
  TGaugeValues Empty;
  // Equal bounds are accepted, so Percent must not divide by the empty span.
  Empty.SetMaxValue(0);
  EXPECT_EQ(Empty.Percent(), 0);
}

TEST(GaugeValues, BarAndBandWidths) {
  EXPECT_EQ(GaugeWidths(98, 50, 83).Bar, 49);
  // 98 * 83 / 100 is 81.34, cut to 81. A band above 100 percent stops at the full width, and -17
  // percent gives -16.66, cut towards zero to -16.
  EXPECT_EQ(GaugeWidths(98, 50, 83).Band, 81);
  EXPECT_EQ(GaugeWidths(98, 100, 150).Band, 98);
  EXPECT_EQ(GaugeWidths(98, 0, -17).Band, -16);  // not drawn
}
