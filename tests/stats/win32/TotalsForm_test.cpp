#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../common/TempFolder.h"
#include "../../ui/win32/ControlTestHost.h"
#include "../../ui/win32/MessagePump.h"
#include "common/DateTime.h"
#include "common/Exceptions.h"
#include "engine/DiskDB.h"
#include "engine/PrivateMessages.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "engine/SharedRoutines.h"
#include "engine/UnitFormat.h"
#include "platform/FakeClock.h"
#include "platform/Locale.h"
#include "stats/Quota.h"
#include "stats/UsageExport.h"
#include "stats/win32/TotalsForm.h"
#include "stats/win32/TotalsPageContents.h"
#include "stats/win32/UsagePanel.h"
#include "ui/win32/Application.h"

namespace {

// Formats the expected number with the settings in force, so the checks compare amounts and don't
// depend on the spelling of a unit.
std::string Volume(uint64_t Bytes) { return FormatVolume(CurrentUnitFormat(), Bytes); }

int ColumnFormat(HWND List, int Column) {
  LVCOLUMNW C{};
  C.mask = LVCF_FMT;
  SendMessageW(List, LVM_GETCOLUMNW, Column, reinterpret_cast<LPARAM>(&C));
  // The format can hold other flags beside the alignment, so the mask leaves just left, right or
  // centre.
  return C.fmt & LVCFMT_JUSTIFYMASK;
}

class UsagePanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetSettingsToDefaults();
    Application().Initialize();
  }
  void TearDown() override { ResetSettingsToDefaults(); }
  TControlTestHost Host{L"Usage panel", 500, 360};
};

}  // namespace

// Rows are accepted between BeginFill and EndFill only; the total row is the panel's own and is
// not added by the caller.
TEST_F(UsagePanelTest, FillSortAndMarks) {
  TUsagePanel Panel;
  Panel.Create(Host.Handle(), {0, 0, 480, 320});
  Panel.Init();
  Panel.SetTitle("Date");
  Panel.ShowTotal = true;
  EXPECT_THROW(Panel.AddRow("x", "", 1, 1, 0, {}), EAssertionFailed);

  // A fill without rows: one total row of zeros and an empty chart.
  Panel.BeginFill();
  Panel.EndFill();
  TListView& List = Panel.ListView();
  ASSERT_EQ(List.ItemCount(), 1);
  EXPECT_EQ(List.ItemText(0, 0), "Total");
  EXPECT_EQ(List.ItemText(0, 3), Volume(0));
  EXPECT_EQ(Panel.ChartControl().Chart().Count(), 0);

  // The limit applies to one column, here Received, and a value has to be above it to be marked.
  Panel.SetThreshold(1, 1000000);
  Panel.BeginFill();
  // The braces repeat the row's numbers unformatted behind a running number. The cells show
  // formatted texts, which would not sort by amount.
  Panel.AddRow("day 1", "d1", 1000000, 10, 60, {1, 1000000, 10, 60});
  Panel.AddRow("day 2", "", 1000001, 5, 0, {2, 1000001, 5, 0});
  Panel.AddRow("day 3", "d3", 20, 30, 0, {3, 20, 30, 0});
  Panel.EndFill();
  ASSERT_EQ(List.ItemCount(), 4);
  EXPECT_EQ(List.Model().Columns, (std::vector<std::string>{"Date", "Received", "Sent", "Total", "Dial-up"}));
  EXPECT_EQ(List.ItemText(3, 0), "Total");
  // 1000000 + 1000001 + 20 = 2000021. The Total column of the first row is 1000000 + 10.
  EXPECT_EQ(List.ItemText(3, 1), Volume(2000021));
  EXPECT_EQ(List.ItemText(0, 3), Volume(1000010));
  EXPECT_EQ(List.ItemText(3, 4), FormatDuration(CurrentUnitFormat(), 60));
  // The total row adds no point to the chart.
  EXPECT_EQ(Panel.ChartControl().Chart().Count(), 3);
  EXPECT_EQ(Panel.ChartControl().Chart().Point(1).Caption, "day 2");  // no chart caption of its own
  EXPECT_EQ(Panel.ChartControl().Chart().Point(2).Caption, "d3");
  // Exactly the threshold is not marked; one byte more marks the Received cell only.
  EXPECT_FALSE(Panel.CellHighlighted(0, ucReceived));
  EXPECT_TRUE(Panel.CellHighlighted(1, ucReceived));
  // The total of 1000006 is above the limit too, but the limit was set for Received.
  EXPECT_FALSE(Panel.CellHighlighted(1, ucTotal));

  // Received twice: ascending, then descending with the total first.
  SendMessageW(Panel.Handle(), WM_NOTIFY, 0, [&] {
    // Static, because the lambda returns a pointer to it and the message is sent after the lambda
    // has ended.
    static NMLISTVIEW N{};
    N.hdr = {List.Handle(), 0, static_cast<UINT>(LVN_COLUMNCLICK)};
    N.iSubItem = 1;
    return reinterpret_cast<LPARAM>(&N);
  }());
  // Ascending by received bytes: day 3 with 20, day 1 with 1000000, day 2 with 1000001, then the
  // total.
  EXPECT_EQ(List.ItemText(0, 0), "day 3");
  EXPECT_EQ(List.ItemText(3, 0), "Total");
  Panel.ListViewColumnClick(1);
  EXPECT_EQ(List.ItemText(0, 0), "Total");
  EXPECT_EQ(List.ItemText(1, 0), "day 2");
  // The order survives a refill, and the marks follow their rows.
  Panel.BeginFill();
  Panel.AddRow("day 2", "", 1000001, 5, 0, {2, 1000001, 5, 0});
  Panel.AddRow("day 1", "", 5, 10, 60, {1, 5, 10, 60});
  Panel.EndFill();
  // The new total is 1000006, so descending order gives Total, day 2, day 1. day 2 was added as
  // the first row and is shown as the second, and its mark must be found there.
  EXPECT_EQ(List.ItemText(0, 0), "Total");
  EXPECT_EQ(List.ItemText(1, 0), "day 2");
  EXPECT_TRUE(Panel.CellHighlighted(1, ucReceived));

  Panel.ShowChart(false);
  RECT R;
  GetWindowRect(List.Handle(), &R);
  // With the chart hidden the list takes the full height the panel was created with.
  EXPECT_EQ(R.bottom - R.top, 320);
}

// The list makes its rows from the panel's: what the old list of items did with them still holds.
TEST_F(UsagePanelTest, RowsOnDemandKeepSelectionScrollAndCellLooks) {
  TUsagePanel Panel;
  Panel.Create(Host.Handle(), {0, 0, 480, 320});
  Panel.Init();
  Panel.ShowTotal = true;
  Panel.SetThreshold(2, 500);
  auto Fill = [&] {
    Panel.BeginFill();
    for (int I = 0; I < 200; ++I) {
      const uint64_t Sent = static_cast<uint64_t>(I % 4) * 300;  // many rows of each value
      Panel.AddRow("day " + std::to_string(I), "", 1, Sent, 0, {I, 1, Sent, 0});
    }
    Panel.EndFill();
  };
  Fill();
  TReportListView& List = Panel.ListView();
  const HWND H = List.Handle();
  ASSERT_EQ(List.ItemCount(), 201);
  auto Top = [&] { return static_cast<int>(SendMessageW(H, LVM_GETTOPINDEX, 0, 0)); };

  // A sort keeps rows of equal value in their order, moves the selection with its row and leaves the
  // view where it was. Day 150 sends 600: after the 100 rows of 0 and 300, the 38th of those of 600.
  List.SetSelectedIndex(150);
  SendMessageW(H, LVM_ENSUREVISIBLE, 150, FALSE);
  const int Scrolled = Top();
  ASSERT_GT(Scrolled, 0);
  Panel.ListViewColumnClick(ucSent);
  EXPECT_EQ(List.SelectedIndex(), 137);
  EXPECT_EQ(List.ItemText(137, 0), "day 150");
  EXPECT_EQ(Top(), Scrolled);
  EXPECT_EQ(List.ItemText(0, 0), "day 0");
  EXPECT_EQ(List.ItemText(1, 0), "day 4");
  EXPECT_EQ(List.ItemText(200, 0), "Total");

  // Typing a caption's first letters selects its row.
  SendMessageW(H, WM_CHAR, L't', 1);  // a key's repeat count of 1
  EXPECT_EQ(List.SelectedIndex(), 200);

  // A refill is a new list: nothing selected, the view at the top, still sorted.
  Fill();
  EXPECT_EQ(List.SelectedIndex(), -1);
  EXPECT_EQ(Top(), 0);
  EXPECT_EQ(List.ItemText(1, 0), "day 4");

  // The cells as the list paints them: a sent value over the threshold on light red, the total bold.
  const HDC DC = CreateCompatibleDC(nullptr);
  auto Draw = [&](int Row, int SubItem) {
    NMLVCUSTOMDRAW D{};
    D.nmcd.hdr = {H, 0, static_cast<UINT>(NM_CUSTOMDRAW)};
    D.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    D.nmcd.dwItemSpec = static_cast<DWORD_PTR>(Row);
    D.nmcd.hdc = DC;
    D.iSubItem = SubItem;
    SendMessageW(Panel.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&D));
    LOGFONTW F{};
    GetObjectW(GetCurrentObject(DC, OBJ_FONT), sizeof F, &F);
    return std::pair{D.clrTextBk, F.lfWeight >= FW_BOLD};
  };
  int Over = -1, Under = -1;
  for (int I = 0; I < 200 && (Over < 0 || Under < 0); ++I) (Panel.RowData(I)->Sent > 500 ? Over : Under) = I;
  EXPECT_EQ(Draw(Over, ucSent).first, RGB(0xFF, 0xCC, 0xCC));
  EXPECT_EQ(Draw(Over, ucReceived).first, GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(Draw(Under, ucSent).first, GetSysColor(COLOR_WINDOW));
  EXPECT_FALSE(Draw(Under, ucSent).second);
  EXPECT_TRUE(Draw(200, ucPeriod).second);
  DeleteDC(DC);
}

TEST_F(UsagePanelTest, WithoutDialupFeaturesTheListHasFourColumns) {
  // Has to be set before Init for the column to be left out; TearDown puts the default back.
  ShowDialupFeatures = false;
  TUsagePanel Panel;
  Panel.Create(Host.Handle(), {0, 0, 480, 320});
  Panel.Init();
  Panel.TotalOnTop = Panel.ShowTotal = true;
  Panel.BeginFill();
  Panel.AddRow("day 1", "", 1, 2, 3600, {1, 1, 2, 3600});
  Panel.EndFill();
  const TListViewModel M = Panel.ListView().Model();
  ASSERT_EQ(M.Columns.size(), 4u);
  ASSERT_EQ(M.Items.size(), 2u);
  EXPECT_EQ(M.Items[0].Caption, "Total");  // on top
  // Received, sent and total; the caption is not among the sub-items. The 3600 given to AddRow
  // appears nowhere.
  EXPECT_EQ(M.Items[1].SubItems.size(), 3u);  // what an export reads: no dial-up values
}

namespace {

// Friday 2024-03-15 10:20, weeks from Monday, dates as dd.MM.yyyy. alice is the local user.
class TotalsFormTest : public ::testing::Test {
protected:
  TTempFolder Temp;
  TFakeClock Clock{TLocalTime{2024, 3, 15, 10, 20, 0}};
  // Declared after Clock because it is built from it; destruction runs the other way round, so the
  // clock outlives its use.
  TScopedClock UseClock{Clock};
  TFixedLocale German{[] {
    TLocaleFormats F;
    F.ShortDateFormat = "dd.MM.yyyy";
    return F;
  }()};
  uint64_t Limit = 0;  // the daily quota on downloads

  void SetUp() override {
    ResetSettingsToDefaults();
    Application().Initialize();
    // Hands out the address of a member, so TearDown must set the locale back to nullptr before
    // the fixture is destroyed.
    SetLocale(&German);
    WeekStartsOn = 1;
    QuotaSetup = TQuotaSetup{};
    QuotaSetup.QuotaType = qtDaily;
    QuotaSetup.QuotaTraffic = qtrDownloads;
    QuotaSetup.OnPeakAllowance = 1000;
    Limit = QuotaSetup.GetTotalAllowance();
    DiskDB = TDiskDB::OpenDatabase(Temp.File("usage.db"));
    DiskDB->SetRowUser("alice");
    // The amounts are placed around the quota: one byte above it on the 15th, exactly the quota on
    // the 14th. With bob's 5000 the 15th comes to Limit + 5001 received.
    Row("alice", EncodeDate(2024, 3, 15), Limit + 1, 100);
    Row("alice", EncodeDate(2024, 3, 14), Limit, 50);
    Row("alice", EncodeDate(2024, 3, 11), 300, 0);
    Row("alice", EncodeDate(2024, 3, 10), 200, 0);
    Row("alice", EncodeDate(2024, 2, 29), 77, 0);
    Row("bob", EncodeDate(2024, 3, 15), 5000, 0);
    // Comes after the rows and DiskDB, since it opens a real window that reads them.
    LastPageReset();
  }
  void TearDown() override {
    if (TTotalsForm* F = Screen().FindForm<TTotalsForm>()) {
      F->Close();
      // Close does not remove the form at once. Without the pump the window could still be there
      // when DiskDB is reset below.
      PumpUntil([] { return !Screen().FindForm<TTotalsForm>(); });
    }
    // The seams hold lambdas that refer to a test's local variables, so they must not stay for the
    // next test.
    SetTotalsSeams({});
    DiskDB.reset();
    QuotaSetup = TQuotaSetup{};
    SetLocale(nullptr);
    ResetSettingsToDefaults();
  }
  // The last page outlives the window and even the test, so the order of the tests would decide
  // which page opens first.
  static void LastPageReset() {
    // A window closed on the General page leaves the next one there.
    ShowTotalsForm();
    TTotalsForm* F = Screen().FindForm<TTotalsForm>();
    if (!F) return;
    F->SetActivePage(tpGeneral);
    F->Close();
    PumpUntil([] { return !Screen().FindForm<TTotalsForm>(); });
  }
  void Row(const std::string& User, int32_t Day, uint64_t In, uint64_t Out) {
    TSQLiteLock L(*DiskDB);
    DiskDB->BeginTrans();
    DiskDB->FlushData(User, Day, 9, In, Out, 0, false);
    DiskDB->CommitTrans();
  }
  // Refreshes at once instead of waiting for messages, so the values are ready when it returns. A
  // second call finds the same window.
  TTotalsForm& Open(bool ReadOnly = false) {
    ShowTotalsForm(ReadOnly);
    TTotalsForm* F = Screen().FindForm<TTotalsForm>();
    EXPECT_NE(F, nullptr);
    F->RefreshDays();
    F->RefreshPage(false);
    return *F;
  }
  // What a click on the page's tab does.
  static void Choose(TTotalsForm& F, int Page) {
    int Tab = 0;
    // Hidden pages have no tab, so the tab index is the number of visible pages before this one.
    // Page 4 with one hidden page before it is tab 3.
    for (int I = 0; I < Page; ++I) Tab += F.Pages.PageVisible(I);
    TabCtrl_SetCurSel(F.Pages.Handle(), Tab);
    // TabCtrl_SetCurSel changes the tab without a notice, so the window would not hear of the new
    // page unless this is sent.
    NMHDR N{F.Pages.Handle(), 0, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(F.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&N));
  }
  static std::string Caption(TTotalsForm& F) {
    wchar_t B[256] = {};
    GetWindowTextW(F.Handle(), B, 255);
    std::string S;
    // Each wide character is cut to one byte, which is enough for the plain ASCII captions
    // compared here.
    for (const wchar_t* P = B; *P; ++P) S += static_cast<char>(*P);
    return S;
  }
  static std::vector<std::string> FirstColumn(TUsagePanel& P) {
    std::vector<std::string> R;
    for (int I = 0; I < P.ListView().ItemCount(); ++I) R.push_back(P.ListView().ItemText(I, 0));
    return R;
  }
  // With TRAFNIX_SCREENSHOT_DIR set, the window stays up a while for a screenshot of the display.
  static void KeepOnScreen() {
    if (std::getenv("TRAFNIX_SCREENSHOT_DIR")) PumpUntil([] { return false; }, 4000);
  }
};

// A page content of another unit: counts what the window asks of it.
struct TCountingPage : ITotalsPageContent {
  int Refreshes = 0, Shown = 0;
  bool Chart = true;
  bool Failing = false;  // every refresh raises, as one of a broken database
  HWND Page = nullptr;
  void Refresh() override {
    ++Refreshes;
    if (Failing) throw Exception("no such table: usage");
  }
  void PageShown() override { ++Shown; }
  void ShowChart(bool Value) override { Chart = Value; }
};

}  // namespace

TEST_F(TotalsFormTest, PeriodPagesFromTheDatabase) {
  TTotalsForm& F = Open();
  Choose(F, tpDaily);
  EXPECT_EQ(F.ExportList(), &F.DailyPanel.ListView());
  EXPECT_EQ(FirstColumn(F.DailyPanel), (std::vector<std::string>{"15.03.2024", "14.03.2024", "11.03.2024",
                                                                  "10.03.2024", "29.02.2024", "Total"}));
  EXPECT_EQ(F.DailyPanel.ListView().ItemText(0, 1), Volume(Limit + 5001));
  // The daily quota on downloads marks the day above it only.
  EXPECT_TRUE(F.DailyPanel.CellHighlighted(0, ucReceived));
  EXPECT_FALSE(F.DailyPanel.CellHighlighted(1, ucReceived));
  EXPECT_EQ(F.DailyPanel.ChartControl().Chart().Point(0).Caption, "15 Mar");

  Choose(F, tpWeekly);
  // The weeks start on Monday: Friday the 15th and Monday the 11th fall in the first one, Sunday
  // the 10th closes the one before, and 29 February lies in the week that runs into March.
  EXPECT_EQ(FirstColumn(F.WeeklyPanel), (std::vector<std::string>{"11.03.2024 - 17.03.2024", "04.03.2024 - 10.03.2024",
                                                                   "26.02.2024 - 03.03.2024", "Total"}));
  EXPECT_FALSE(F.WeeklyPanel.CellHighlighted(0, ucReceived));  // the quota is a daily one
  Choose(F, tpMonthly);
  EXPECT_EQ(FirstColumn(F.MonthlyPanel), (std::vector<std::string>{"2024 Mar", "2024 Feb", "Total"}));
  // Row 1 is February, whose single day holds 77 bytes.
  EXPECT_EQ(F.MonthlyPanel.ListView().ItemText(1, 1), Volume(77));

  Choose(F, tpCustom);
  ASSERT_EQ(F.CustomMonthMenu().size(), 12u);
  // The menu counts back from the current month, so entry 1 is the month before March 2024. As
  // 2024 is a leap year, the range ends on the 29th.
  EXPECT_EQ(F.CustomMonthMenu()[1].Caption, "2024 February");
  F.CustomMonthItemClick(1);
  EXPECT_EQ(F.DateCustomFrom.Day(), EncodeDate(2024, 2, 1));
  EXPECT_EQ(F.DateCustomTo.Day(), EncodeDate(2024, 2, 29));
  EXPECT_EQ(FirstColumn(F.CustomPanel), (std::vector<std::string>{"29.02.2024", "Total"}));
  // Dates in reverse order give the same rows.
  F.DateCustomFrom.SetDay(EncodeDate(2024, 3, 11));
  F.DateCustomTo.SetDay(EncodeDate(2024, 3, 10));
  F.RefreshCustom();
  EXPECT_EQ(FirstColumn(F.CustomPanel), (std::vector<std::string>{"11.03.2024", "10.03.2024", "Total"}));
  KeepOnScreen();
  Choose(F, tpDaily);
  KeepOnScreen();
}

TEST_F(TotalsFormTest, UserAndHoursFiltersAndTheCaption) {
  {
    TSQLiteLock L(*DiskDB);
    DiskDB->ExecSQL("UPDATE hour SET STATUS = 'N'");
  }
  TTotalsForm& F = Open();
  EXPECT_EQ(Caption(F), "Usage Report for All Users Combined");
  ASSERT_TRUE(PumpUntil([&] { return !F.UsersMenuLoading(); }, 20000));  // the names, read on a worker
  const TUsersMenu& Users = F.UsersMenu();
  ASSERT_EQ(Users.Items.size(), 3u);
  EXPECT_TRUE(Users.Items[1].Default);  // alice, the local user
  F.UsersMenuItemClick(2);
  EXPECT_EQ(Caption(F), "Usage Report for bob");
  Choose(F, tpDaily);
  EXPECT_EQ(FirstColumn(F.DailyPanel), (std::vector<std::string>{"15.03.2024", "Total"}));
  EXPECT_EQ(F.LeftValues[0].Text(), Volume(5000));  // the General page follows the user

  // On-peak hours: none are, so no rows; the suffix shows on report pages only.
  F.HourChangeExecute(1);
  EXPECT_EQ(HoursShown, 1);
  EXPECT_EQ(FirstColumn(F.DailyPanel), (std::vector<std::string>{"Total"}));
  EXPECT_EQ(Caption(F), "Usage Report for bob: On-peak");
  Choose(F, tpGeneral);
  EXPECT_EQ(Caption(F), "Usage Report for bob");
  Choose(F, tpDaily);
  EXPECT_EQ(Caption(F), "Usage Report for bob: On-peak");
  EXPECT_TRUE(F.acReportPageEnabled());
  F.HourChangeExecute(2);
  EXPECT_EQ(FirstColumn(F.DailyPanel).size(), 2u);
  EXPECT_THROW(F.HourChangeExecute(3), EAssertionFailed);

  F.UsersMenuItemClick(0);
  EXPECT_EQ(Caption(F), "Usage Report for All Users Combined: Off-peak");
  EXPECT_EQ(FirstColumn(F.DailyPanel).size(), 6u);
}

TEST_F(TotalsFormTest, GeneralPanesAndTheSessionReset) {
  GeneralLeftPaneMode = pmToday;
  GeneralRightPaneMode = pmSince;
  TTotalsForm& F = Open();
  EXPECT_EQ(F.lblLeftPane.Text(), "Today \u25BE");
  EXPECT_EQ(F.LeftValues[0].Text(), Volume(Limit + 5001));
  // The values run received, sent, total: Limit + 5001 received and alice's 100 sent make Limit +
  // 5101.
  EXPECT_EQ(F.LeftValues[2].Text(), Volume(Limit + 5101));
  EXPECT_EQ(F.lbRightPaneSub.Text(), "29.02.2024");  // the first day
  // Sent bytes since the first day: 100 + 50.
  EXPECT_EQ(F.RightValues[1].Text(), Volume(150));
  // The General page has no list, so there is nothing to export and the button is off.
  EXPECT_EQ(F.ExportList(), nullptr);
  EXPECT_FALSE(F.ToolBar.ButtonEnabled(tbExport));
  KeepOnScreen();

  // The left pane's session counts on the General page only, the right pane's everywhere.
  EXPECT_FALSE(F.acResetSessionEnabled());
  F.PaneModeMenuItemClick(false, pmSession);
  EXPECT_EQ(GeneralLeftPaneMode, pmSession);
  EXPECT_EQ(F.lblLeftPane.Text(), "Current session \u25BE");
  EXPECT_TRUE(F.acResetSessionEnabled());
  Choose(F, tpWeekly);
  EXPECT_FALSE(F.acResetSessionEnabled());
  F.PaneModeMenuItemClick(true, pmSession);
  EXPECT_TRUE(F.acResetSessionEnabled());
  Choose(F, tpGeneral);

  {
    TSQLiteLock L(*DiskDB);
    // Adds 4096 received bytes to the running session, which the left pane has shown since its
    // mode was changed.
    DiskDB->AddTraffic(4096, 0, 0, false);
  }
  F.RefreshGeneral();
  EXPECT_EQ(F.LeftValues[0].Text(), Volume(4096));
  F.acResetSessionExecute();
  // No refresh is called between the reset and this check; the command updates the pane itself.
  EXPECT_EQ(F.LeftValues[0].Text(), Volume(0));
}

TEST_F(TotalsFormTest, OneWindowRemembersItsPageAndSavesWhenItGoes) {
  TCountingPage* Hourly = nullptr;
  bool MadeInView = false;
  int Saves = 0, Exports = 0;
  TTotalsSeams S;
  S.Hourly = [&](TTotalsForm&, HWND Page) {
    auto P = std::make_unique<TCountingPage>();
    P->Page = Page;
    MadeInView = IsWindowVisible(Page);
    Hourly = P.get();
    return P;
  };
  S.Export = [&](TTotalsForm&) { ++Exports; };
  S.SaveSettings = [&] { ++Saves; };
  SetTotalsSeams(S);
  EnableChart = true;
  StackedChart = 0b1111;

  TTotalsForm& F = Open();
  ShowTotalsForm();
  int Count = 0;
  for (TForm* Form : Screen().Forms()) Count += dynamic_cast<TTotalsForm*>(Form) != nullptr;
  EXPECT_EQ(Count, 1);
  // A page is made when it is first shown; the refresh of every page meanwhile has nothing to do there.
  EXPECT_EQ(Hourly, nullptr);
  Choose(F, tpHourly);
  ASSERT_NE(Hourly, nullptr);
  EXPECT_EQ(GetParent(Hourly->Page), F.Pages.Handle());
  EXPECT_FALSE(MadeInView);  // made before its page shows, then shown
  EXPECT_TRUE(IsWindowVisible(Hourly->Page));
  EXPECT_EQ(Hourly->Shown, 1);
  EXPECT_TRUE(F.acUsersEnabled());
  F.acRefreshExecute();
  EXPECT_EQ(Hourly->Refreshes, 1);
  F.RefreshPage(false);
  EXPECT_EQ(Hourly->Refreshes, 2);
  F.acChartExecute();
  EXPECT_FALSE(Hourly->Chart);
  Choose(F, tpAtGlance);  // no content plugged in: a blank page
  EXPECT_FALSE(F.acUsersEnabled());
  Choose(F, tpDaily);
  EXPECT_FALSE(F.DailyPanel.ChartShown());  // made after the change, as it stands
  // The refresh an activation posts reads the days again.
  Row("carol", EncodeDate(2024, 3, 1), 1, 1);
  PostMessageW(F.Handle(), TM_REFRESHSTATS, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return F.DailyPanel.ListView().ItemCount() == 7; }));
  F.UpdateActions();
  EXPECT_TRUE(F.ToolBar.ButtonEnabled(tbExport));
  SendMessageW(F.Handle(), WM_COMMAND, MAKEWPARAM(tbExport, BN_CLICKED), reinterpret_cast<LPARAM>(F.ToolBar.Handle()));
  EXPECT_EQ(Exports, 1);
  Choose(F, tpWeekly);
  F.WeeklyPanel.SetStacked(false);
  F.DateCustomFrom.SetDay(EncodeDate(2024, 1, 2));
  Choose(F, tpHourly);

  F.Close();
  ASSERT_TRUE(PumpUntil([] { return !Screen().FindForm<TTotalsForm>(); }));
  EXPECT_EQ(Saves, 1);
  EXPECT_FALSE(EnableChart);
  EXPECT_EQ(StackedChart, 0b1101);
  EXPECT_EQ(CustomDateFrom, EncodeDate(2024, 1, 2));
  EXPECT_EQ(TotalsLastPage(), tpHourly);

  TTotalsForm& Again = Open();
  EXPECT_EQ(Again.ActivePage(), tpHourly);
  Choose(Again, tpDaily);
  Choose(Again, tpWeekly);
  EXPECT_TRUE(Again.DailyPanel.IsStacked());
  EXPECT_FALSE(Again.WeeklyPanel.IsStacked());
}

TEST_F(TotalsFormTest, ALastingRefreshErrorShowsOneBoxUntilTheUserRefreshes) {
  TCountingPage* Hourly = nullptr;
  TTotalsSeams S;
  S.Hourly = [&](TTotalsForm&, HWND) {
    auto P = std::make_unique<TCountingPage>();
    Hourly = P.get();
    return P;
  };
  SetTotalsSeams(S);
  std::vector<std::string> Boxes;
  Application().OnException = [&](const std::string& Message) { Boxes.push_back(Message); };
  TTotalsForm& F = Open();
  Choose(F, tpHourly);
  ASSERT_NE(Hourly, nullptr);
  Hourly->Failing = true;
  // Each closed box reactivates the window, which posts its refresh again.
  for (int I = 0; I < 3; ++I) PostMessageW(F.Handle(), TM_REFRESHSTATS, 0, 0);
  const int Before = Hourly->Refreshes;
  Application().ProcessMessages();
  EXPECT_EQ(Boxes, std::vector<std::string>{"no such table: usage"});
  EXPECT_EQ(Hourly->Refreshes, Before + 1);
  EXPECT_TRUE(F.AutoRefreshPaused());
  // The user's refresh still runs (and fails with one box); once it succeeds the window refreshes itself again.
  F.acRefreshExecute();
  EXPECT_EQ(Boxes.size(), 2u);
  Hourly->Failing = false;
  F.acRefreshExecute();
  EXPECT_FALSE(F.AutoRefreshPaused());
  const int Resumed = Hourly->Refreshes;
  PostMessageW(F.Handle(), TM_REFRESHSTATS, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return Hourly->Refreshes == Resumed + 1; }));
  EXPECT_EQ(Boxes.size(), 2u);
  Application().OnException = nullptr;
}

// The program's pages read on workers: a lasting failure there also shows its box once and pauses the
// automatic refreshes, or every closed box would start another read and another box.
TEST_F(TotalsFormTest, ALastingFailureOfAWorkersReadAlsoPausesTheRefreshes) {
  SetTotalsSeams(ProgramTotalsSeams([] {}, {}));
  SyncInstances = true;
  {
    TSQLiteLock L(*DiskDB);
    DiskDB->ExecSQL("DROP TABLE peer_usage");  // what the users menu and Hourly Rates read, not the day sums
  }
  std::vector<std::string> Boxes;
  Application().OnException = [&](const std::string& Message) { Boxes.push_back(Message); };
  TTotalsForm& F = Open();
  Choose(F, tpHourly);
  // The users menu's and Hourly Rates' reads fail; reads started before the pause may still end.
  EXPECT_TRUE(PumpUntil([&] { return F.AutoRefreshPaused() && Boxes.size() >= 2; }, 20000));
  PumpUntil([] { return false; }, 1500);
  const size_t Shown = Boxes.size();
  for (int I = 0; I < 3; ++I) PostMessageW(F.Handle(), TM_REFRESHSTATS, 0, 0);
  EXPECT_FALSE(PumpUntil([&] { return Boxes.size() > Shown; }, 1500));
  EXPECT_EQ(Boxes.size(), Shown);
  Application().OnException = nullptr;
}

TEST_F(TotalsFormTest, SettingsShapeTheWindow) {
  VolumeUnit = 2;  // MB
  ShowDialupFeatures = false;
  ShowPeakHrFeatures = false;
  HoursShown = 1;
  TTotalsForm& F = Open(true);
  Choose(F, tpDaily);
  for (int C = 1; C < 4; ++C) EXPECT_EQ(ColumnFormat(F.DailyPanel.ListView().Handle(), C), LVCFMT_RIGHT) << C;
  EXPECT_EQ(ColumnFormat(F.DailyPanel.ListView().Handle(), 0), LVCFMT_LEFT);
  EXPECT_EQ(F.DailyPanel.ListView().ColumnCount(), 4);
  EXPECT_FALSE(F.Pages.PageVisible(tpDialupSessions));
  EXPECT_FALSE(F.RowHeadings[3].Visible());
  // Without the peak-hour features every hour counts, whatever the stored filter.
  EXPECT_EQ(F.HoursChecked(), 0);
  Choose(F, tpDaily);
  EXPECT_EQ(FirstColumn(F.DailyPanel).size(), 6u);
  EXPECT_EQ(Caption(F), "Usage Report for All Users Combined");
  for (int Id : {tbBackup, tbRestore, tbReset}) EXPECT_FALSE(F.ToolBar.ButtonVisible(Id)) << Id;
  EXPECT_TRUE(F.ToolBar.ButtonVisible(tbExport));
}

TEST_F(TotalsFormTest, LoggedUserOnlyStartsFilteredToTheWindowsUser) {
  LoggedUserUsageOnly = true;
  const std::string Me = GetCurrentUserName();
  TTotalsForm& F = Open();
  EXPECT_TRUE(F.UserFilterOn());
  EXPECT_EQ(F.UserFilterName(), Me);
  EXPECT_EQ(F.UsersMenu().Items[F.UsersMenu().Checked].Caption, Me);
  EXPECT_EQ(Caption(F), "Usage Report for " + Me);
  // The filter is there at once; the names follow, and a pick made before them stays checked.
  EXPECT_TRUE(F.UsersMenuLoading());
  F.UsersMenuItemClick(0);
  ASSERT_TRUE(PumpUntil([&] { return !F.UsersMenuLoading(); }, 20000));
  std::vector<std::string> Names;
  for (const TUserMenuItem& I : F.UsersMenu().Items) Names.push_back(I.Caption);
  EXPECT_EQ(Names, (std::vector<std::string>{"All Users Combined", "alice", "bob", Me}));
  EXPECT_EQ(F.UsersMenu().Checked, 0);
  EXPECT_FALSE(F.UserFilterOn());
}

// The program's own pages in the window: each fills from the database and gives Export its list.
TEST_F(TotalsFormTest, TheProgramsPagesFillAndExportTheirLists) {
  int Flushes = 0;
  SetTotalsSeams(ProgramTotalsSeams([] {}, {[&] { ++Flushes; }, [](bool) {}, [] {}}));
  TTotalsForm& F = Open();
  Choose(F, tpAtGlance);
  ASSERT_NE(F.ExportList(), nullptr);
  // The rows of alice and bob, read on a worker.
  EXPECT_TRUE(PumpUntil([&] { return F.ExportList()->ItemCount() > 0; }, 20000));
  Choose(F, tpHourly);
  ASSERT_NE(F.ExportList(), nullptr);
  // The metered hours within the output limit, read on a worker.
  EXPECT_TRUE(PumpUntil([&] { return F.ExportList()->ItemCount() > 1; }, 20000));
  Choose(F, tpDialupSessions);
  EXPECT_NE(F.ExportList(), nullptr);
  // Raw numbers for an export in bytes, and back.
  ITotalsPageContent* Hourly = F.PageContent(tpHourly);
  ASSERT_NE(Hourly, nullptr);
  Hourly->SetRawNumbers(true);
  Hourly->SetRawNumbers(false);
  EXPECT_EQ(Flushes, 0);
}

// "Byte" on the four period pages: the file holds plain byte counts, the page its texts again.
TEST_F(TotalsFormTest, AnExportInBytesOfAPeriodPageWritesPlainCounts) {
  TTotalsForm& F = Open();
  const std::string File = Temp.File("period.csv");
  std::vector<std::string> Errors;
  TUsageCommandUI UI{[&](TFileDialogOptions& O, std::string& Name) {
                       Name = File;
                       O.FilterIndex = efCSV;
                       return true;
                     },
                     [] {}, [] { return true; }, nullptr, [&](const std::string& Text, bool) { Errors.push_back(Text); }};
  // The newest row of each page: today; this week and month; the custom range of 10 and 11 March.
  F.DateCustomFrom.SetDay(EncodeDate(2024, 3, 10));
  F.DateCustomTo.SetDay(EncodeDate(2024, 3, 11));
  const std::pair<int, uint64_t> Pages[] = {
      {tpDaily, Limit + 5001}, {tpWeekly, 2 * Limit + 5301}, {tpMonthly, 2 * Limit + 5501}, {tpCustom, 300}};
  for (const auto& [Page, Received] : Pages) {
    SCOPED_TRACE(Page);
    Choose(F, Page);
    const std::string Shown = F.ExportList()->ItemText(0, 1);
    EXPECT_EQ(Shown, Volume(Received));
    std::filesystem::remove(File);
    ExportActivePage(F, UI);
    std::ifstream In(File);
    std::stringstream Text;
    Text << In.rdbuf();
    EXPECT_NE(Text.str().find(std::to_string(Received)), std::string::npos) << Text.str();
    EXPECT_EQ(Text.str().find(Shown), std::string::npos) << Text.str();
    EXPECT_EQ(F.ExportList()->ItemText(0, 1), Shown);
    // The rows an export writes apart are the list's own, in both units.
    const auto Rows = F.ExportRows();
    ASSERT_TRUE(Rows);
    for (const bool Raw : {false, true}) {
      F.SetRawNumbers(Raw);
      const TListViewModel Listed = F.ExportList()->Model(), Made = Rows(Raw);
      F.SetRawNumbers(false);
      EXPECT_EQ(Made.Columns, Listed.Columns);
      ASSERT_EQ(Made.Items.size(), Listed.Items.size()) << Raw;
      for (size_t I = 0; I < Made.Items.size(); ++I) {
        EXPECT_EQ(Made.Items[I].Caption, Listed.Items[I].Caption) << Raw << " " << I;
        EXPECT_EQ(Made.Items[I].SubItems, Listed.Items[I].SubItems) << Raw << " " << I;
      }
    }
  }
  EXPECT_TRUE(Errors.empty());
}
