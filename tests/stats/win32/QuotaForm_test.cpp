#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "../../common/TempFolder.h"
#include "../../ui/win32/ControlTestHost.h"
#include "../../ui/win32/MessagePump.h"
#include "common/SQLiteDB.h"
#include "engine/DiskDB.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "engine/SettingsLists.h"
#include "engine/SharedRoutines.h"
#include "stats/Quota.h"
#include "stats/win32/GaugeBar.h"
#include "stats/win32/QuotaForm.h"
#include "stats/win32/QuotaModifyForm.h"
#include "stats/win32/QuotaOveruseWarning.h"
#include "ui/win32/QuotaReminderForm.h"
#include "ui/win32/TimedMessageForm.h"

namespace {

// Shown as far as the control goes, whether or not its window is on screen.
bool Shown(HWND Wnd) { return (GetWindowLongW(Wnd, GWL_STYLE) & WS_VISIBLE) != 0; }

// With TRAFNIX_SCREENSHOT_DIR set, the window stays up a while for a screenshot of the display.
void KeepOnScreen(TForm& Form) {
  if (!std::getenv("TRAFNIX_SCREENSHOT_DIR")) return;
  Form.Show();
  // The condition is never true, so messages are pumped for the full four seconds.
  PumpUntil([] { return false; }, 4000);
}

// Blue is in the high byte and red in the low one, so Navy 0x800000 is half-strength blue.
constexpr TColor White = 0xFFFFFF, Navy = 0x800000, Orange = 0x00AFFF, Black = 0x000000;

// One gauge, 100 x 20, painted the way WM_PAINT paints it.
class GaugeTest : public ::testing::Test {
protected:
  void SetUp() override {
    Gauge.Create(Host.Handle());
    Gauge.Place({0, 0, 100, 20});
    Gauge.SetForeColor(Navy);
    Gauge.SetPeriodColor(Orange);
  }
  // Painting into a bitmap makes the pixel counts independent of what is visible on the display.
  void Paint() {
    Shot.SetSize(100, 20);
    Gauge.PaintTo(Shot.Canvas());
  }
  // Counts pixels of exactly this colour; X1 and Y1 are not included.
  int Count(int X0, int X1, int Y0, int Y1, TColor Color) const {
    int N = 0;
    for (int Y = Y0; Y < Y1; ++Y)
      for (int X = X0; X < X1; ++X) N += Shot.PixelColor(X, Y) == Color;
    return N;
  }
  // Declared before the gauge, so the parent window is created first and destroyed last.
  TControlTestHost Host{L"Gauge", 200, 100};
  TGauge Gauge;
  TDIBBitmap Shot;
};

}  // namespace

// Paint area (1,1)-(99,19): W 99, H 19; a bar of 50 % is 49 pixels, a band of 75 % 74 pixels in the
// three rows above H.
TEST_F(GaugeTest, BarBandAndFrame) {
  // Text would invert pixels and spoil the counts.
  Gauge.SetShowText(false);
  Gauge.SetProgress(50);
  Gauge.SetPeriodPercent(75);
  Paint();
  EXPECT_EQ(Count(0, 100, 0, 1, Black), 100);  // the frame
  EXPECT_EQ(Count(0, 1, 0, 20, Black), 20);
  // The bar ends before column 49 and the frame covers column 0, which leaves 48 columns. The band
  // likewise ends before column 74 and leaves 73.
  EXPECT_EQ(Count(1, 49, 1, 16, Navy), 48 * 15);
  EXPECT_EQ(Count(49, 99, 1, 16, White), 50 * 15);
  EXPECT_EQ(Count(1, 74, 16, 19, Orange), 73 * 3);
  EXPECT_EQ(Count(74, 99, 16, 19, White), 25 * 3);
  // A negative band draws nothing.
  Gauge.SetPeriodPercent(-17);
  Paint();
  EXPECT_EQ(Count(1, 99, 16, 19, Orange), 0);
}

// The text is an exclusive or over both: dark on the background, light on the bar. A smoothed font
// inverts its edges only partly, so the test looks for pixels darker or lighter than what is under them.
TEST_F(GaugeTest, TextInvertsWhatIsUnderIt) {
  Gauge.SetProgress(50);
  Paint();
  const auto Brightness = [](TColor C) { return RedOf(C) + GreenOf(C) + BlueOf(C); };
  int Darker = 0, Lighter = 0;
  for (int Y = 1; Y < 19; ++Y) {
    for (int X = 49; X < 99; ++X) Darker += Brightness(Shot.PixelColor(X, Y)) < Brightness(White);
    for (int X = 1; X < 49; ++X) Lighter += Brightness(Shot.PixelColor(X, Y)) > Brightness(Navy);
  }
  EXPECT_GT(Darker, 0);   // "50%" reaches into the background
  EXPECT_GT(Lighter, 0);  // and into the bar
  EXPECT_THROW(Gauge.SetMinValue(101), EInvalidOperation);
}

namespace {

// A usage database with 30 MB downloaded today, the week from Monday, a weekly 100 MB quota.
class QuotaFormTest : public ::testing::Test {
protected:
  TTempFolder Temp;
  void SetUp() override {
    ResetSettingsToDefaults();
    // Emptied so that a width found later was written by the form under test.
    ColumnWidthIni.Clear();
    DiskDB = TDiskDB::OpenDatabase(Temp.File("usage.db"));
    WeekStartsOn = 1;
    QuotaSetup = TQuotaSetup{};
    QuotaSetup.QuotaType = qtWeekly;
    QuotaSetup.QuotaUnit = 1;
    QuotaSetup.OnPeakAllowance = 100;
    uint64_t Allowed, Off;
    // The allowance of 100 units comes back in bytes, so a hundredth of it is one MB by the
    // program's own reckoning, whether that counts in 1000s or 1024s.
    QuotaSetup.GetAllowance(Allowed, Off);
    MB = Allowed / 100;
    TSQLiteLock Lock(*DiskDB);
    DiskDB->BeginTrans();
    // 30 of 100 MB makes 30 %. Traffic of today falls in the current week on whatever day the test
    // runs.
    DiskDB->FlushData(GetCurrentUserName(), Today(), 0, 30 * MB, 0, 0, true);
    DiskDB->CommitTrans();
  }
  void TearDown() override {
    // The database must be closed before Temp removes its folder, since Windows does not delete a
    // file that is open.
    DiskDB.reset();
    QuotaSetup = TQuotaSetup{};
    ResetSettingsToDefaults();
  }
  uint64_t MB = 0;
};

}  // namespace

TEST_F(QuotaFormTest, ShowsTheReportWithItsGaugeAndStoresTheChoicesOnClose) {
  EnableQuotaOveruseMessage = true;
  QuotaOverusePercentage = 70;
  TQuotaForm Form(nullptr);
  Form.Create();
  ASSERT_EQ(Form.QuotaReport.ItemCount(), 3);
  EXPECT_EQ(Form.QuotaReport.ItemText(1, 0), "Used");
  EXPECT_EQ(Form.QuotaReport.ItemText(1, 1), Form.Report().Rows[1].Text);
  EXPECT_NE(Form.QuotaReport.ItemText(0, 1).find("days left)"), std::string::npos);
  EXPECT_EQ(Form.Gauges[0].Progress(), 30);
  // The second gauge belongs to the off-peak allowance, which a flat rate does not have.
  EXPECT_FALSE(Shown(Form.Gauges[1].Handle()));
  EXPECT_EQ(Form.QuotaUsedUpPercent.GetValue(), 70);
  EXPECT_TRUE(Form.cbSendEmail.Enabled());
  EXPECT_FALSE(Form.llConfigEmail.Enabled());  // mail not ticked
  EXPECT_FALSE(Form.cbBlockNet.Enabled());
  EXPECT_FALSE(Shown(Form.sbUnlock.Handle()));
  EXPECT_EQ(Form.cbSendEmail.Text(), "Also send an e-mail to <not configured>");

  // The list places the gauge over the Used row's third column as it paints.
  Form.Show();
  UpdateWindow(Form.QuotaReport.Handle());
  // The gauge is placed during painting, so this waits until its width is no longer 100. The
  // result is ignored because the checks below decide.
  PumpUntil([&] {
    RECT G;
    GetWindowRect(Form.Gauges[0].Handle(), &G);
    return G.right - G.left != 100;
  });
  RECT Row = Form.QuotaReport.ItemBounds(1), G;
  GetWindowRect(Form.Gauges[0].Handle(), &G);
  // Converts the rectangle from screen to list coordinates, treating it as two points, so that it
  // can be compared with the row bounds.
  MapWindowPoints(nullptr, Form.QuotaReport.Handle(), reinterpret_cast<POINT*>(&G), 2);
  // The gauge starts after the first two columns and keeps a margin of 3 pixels.
  EXPECT_EQ(G.left, Row.left + Form.QuotaReport.ColumnWidth(0) + Form.QuotaReport.ColumnWidth(1) + 3);
  EXPECT_EQ(G.top, Row.top + 3);
  EXPECT_EQ(G.bottom, Row.bottom - 3);

  KeepOnScreen(Form);

  Form.cbSendEmail.SetChecked(true);
  Form.EnableMessageWhenQuotaUsedUp.SetChecked(false);
  Form.QuotaUsedUpPercent.SetValue(90);
  // Closing is what stores the choices; the changes above only touch the controls.
  Form.Close();
  EXPECT_FALSE(EnableQuotaOveruseMessage);
  EXPECT_EQ(QuotaOverusePercentage, 90);
  EXPECT_TRUE(NotifySendEmail);
  EXPECT_EQ(ColumnWidthIni.ReadInteger("Columns", "QuotaForm.QuotaReport.Column-1", 0),
            Form.QuotaReport.ColumnWidth(1));
}

TEST_F(QuotaFormTest, APasswordLocksTheWarningOptions) {
  // A non-empty password is enough to lock the options; the text itself is not checked here.
  UserPass = "stored hash";
  EnableQuotaOveruseMessage = true;
  // With both options on, the controls would be enabled without a password, so the lock is the
  // only reason left for them to be disabled.
  NotifySendEmail = true;
  TQuotaForm Form(nullptr);
  Form.Create();
  EXPECT_TRUE(Shown(Form.sbUnlock.Handle()));
  EXPECT_FALSE(Form.EnableMessageWhenQuotaUsedUp.Enabled());
  EXPECT_FALSE(Form.QuotaUsedUpPercent.EditValue.Enabled());
  EXPECT_FALSE(Form.cbSendEmail.Enabled());
  EXPECT_FALSE(Form.llConfigEmail.Enabled());
}

TEST_F(QuotaFormTest, OnOffPeakShowsBothGauges) {
  QuotaSetup.QuotaHours = qhOnOffPeak;
  // Zero is the edge case for the percentage: the gauge shows full instead of dividing by the
  // allowance.
  QuotaSetup.OffPeakAllowance = 0;
  TQuotaForm Form(nullptr);
  Form.Create();
  ASSERT_EQ(Form.QuotaReport.ItemCount(), 4);
  EXPECT_TRUE(Shown(Form.Gauges[1].Handle()));
  EXPECT_EQ(Form.Gauges[1].Progress(), 100);  // an allowance of 0
  KeepOnScreen(Form);
}

TEST(QuotaModifyForm, HoursAndTrafficShapeTheDialog) {
  QuotaSetup.SlidingWindowHours = 36;
  TQuotaModifyForm Dialog(nullptr);
  Dialog.Create();
  Dialog.SetQuotaHours(qhOnOffPeak);
  EXPECT_TRUE(Shown(Dialog.OffPeakEdit.Handle()));
  EXPECT_EQ(Dialog.OnPeakLabel.Text(), "On-peak allowance");
  Dialog.SetOffPeakAllowance(7);
  Dialog.SetQuotaHours(qhFlatRate);
  EXPECT_FALSE(Shown(Dialog.OffPeakEdit.Handle()));
  EXPECT_EQ(Dialog.OnPeakLabel.Text(), "Allowance");
  EXPECT_EQ(Dialog.GetOffPeakAllowance(), 7u);  // kept while hidden

  Dialog.SetQuotaUnit(2);
  Dialog.SetQuotaTraffic(qtrDialupDuration);
  EXPECT_EQ(Dialog.QuotaUnitCombo.Item(0), "h");
  EXPECT_EQ(Dialog.GetQuotaUnit(), 2);
  Dialog.SetQuotaType(qtSlidingWindow);
  EXPECT_EQ(Dialog.QuotaTypeCombo.Item(3), "Last 36 hours");  // the stored window, not the default
  QuotaSetup = TQuotaSetup{};
  KeepOnScreen(Dialog);
  Dialog.OnPeakEdit.SetText("99999999999");
  EXPECT_EQ(Dialog.GetOnPeakAllowance(), 0u);
}

TEST_F(QuotaFormTest, TheWarningOpensOneReminderAtATime) {
  EnableQuotaOveruseMessage = true;
  // Usage is exactly 30 %, so reaching the limit is enough for the warning.
  QuotaOverusePercentage = 30;
  // One day in the past, so the next notification is due.
  QuotaSetup.QuotaNextNotify = Now() - 1;
  ProcessQuotaOveruse();
  auto* Reminder = Screen().FindForm<TTimedMessageWithRemindOptionForm>();
  ASSERT_NE(Reminder, nullptr);
  EXPECT_EQ(Reminder->LabelInfo.Text(),
            "Your quota has been used by 30%. Please choose 'Quota' from the popup menu for details.");
  ProcessQuotaOveruse();
  int Open = 0;
  // Counts by the base class, so any kind of timed message would be noticed.
  for (TForm* F : Screen().Forms()) Open += dynamic_cast<TTimedMessageForm*>(F) != nullptr;
  EXPECT_EQ(Open, 1);
  Reminder->Close();
  // Closing finishes through the message loop, so the test pumps until no timed message is open.
  EXPECT_TRUE(PumpUntil([] { return !IsTimedMessageOpen(); }));
}
