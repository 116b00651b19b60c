/*
 * Shows hourly traffic as a virtual list above a graph with a day axis, all three fed by one
 * background read. A refresh empties them first and fills them together when the answer arrives.
 * Selecting a row scrolls graph and axis to that row's day, which is worked out from the records
 * and the current sort state, so those two must change together. The splitter changes the graph's
 * height, and the layout is then computed again from the bottom up.
 */
#include "stats/win32/HourlyRatesPage.h"

#include <algorithm>
#include <unordered_set>

#include "common/FormatDateTime.h"
#include "common/Language.h"
#include "engine/Settings.h"
#include "engine/UnitFormat.h"
#include "engine/win32/ShellRoutines.h"
#include "stats/win32/StatsRowImages.h"
#include "stats/win32/UsageCommands.h"
#include "ui/win32/Application.h"
#include "ui/win32/ModalJob.h"
#include "ui/HighDPI.h"

int32_t HourlySortState = 0;

namespace {

// A static inside the function is made on first use, so a setter that runs early finds it ready.
std::function<void(TCustomHistogram&)>& GraphSettings() {
  static std::function<void(TCustomHistogram&)> F;
  return F;
}

}  // namespace

// Applied while a page is constructed; a page that already exists keeps its graph settings.
void SetHourlyGraphSettings(std::function<void(TCustomHistogram&)> Apply) { GraphSettings() = std::move(Apply); }

void TDayAxis::AddDay(int32_t Day) {
  if (std::find(FAxisDays.begin(), FAxisDays.end(), Day) == FAxisDays.end()) FAxisDays.push_back(Day);
  Invalidate();
}

// Keeps the first occurrence of each day in the given order: 5, 4, 5 gives 5, 4. The set avoids
// the search through the whole list that AddDay makes for each day.
void TDayAxis::SetDays(const std::vector<int32_t>& Days) {
  FAxisDays.clear();
  std::unordered_set<int32_t> Seen;
  for (int32_t Day : Days)
    if (Seen.insert(Day).second) FAxisDays.push_back(Day);
  Invalidate();
}

void TDayAxis::Clear() {
  FAxisDays.clear();
  Invalidate();
}

void TDayAxis::SetFirstIndex(int32_t Value) {
  FFirstIndex = Value;
  Invalidate();
}

void TDayAxis::SetLeftToRight(bool Value) {
  FLeftToRight = Value;
  Invalidate();
}

void TDayAxis::PaintTo(TCanvas& Target) {
  const TRect R = ClientRect();
  Target.FillRect(R, static_cast<TColor>(ColorBack));
  Target.SetFont(TFontSpec{"Tahoma", 7});
  Target.SetTextColor(0x808080);
  Target.SetTransparentText();
  const auto F = Locale().Formats();
  for (const TDayAxisCell& C : DayAxisCells(FAxisDays, FFirstIndex, FLeftToRight, R.Left, R.Right)) {
    TRect Cell{C.Left, R.Top, C.Right, R.Bottom};
    Target.DrawText(Cell, FormatDayPicture("dd", C.Day, *F), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

void THistogramHost::PaintTo(TCanvas& Target) { FHistogram.Paint(Target, ClientRect()); }

THourlyRatesPage::THourlyRatesPage(HWND Parent) : FParent(Parent), FChartHeight(ScaleByDPI(106)) {
  FPanel.Create(Parent, 0, 0, 10, 10);
  FList.CreateReport(FPanel.Handle(), 0, 0, 10, 10, true);
  FList.SetGridLines(EnableGridLines);
  for (const char* C : {"Date", "Time", "Avg DL Rate", "Avg UL Rate", "DL Volume", "UL Volume", "Total"}) {
    FColumns.push_back(Translate(C));
    FList.AddColumn(FColumns.back(), 80);
  }
  FList.SetSmallImages(MakeStatsRowImages(), true);
  FLegend.Create(FPanel.Handle(),
                 Translate("Average per-hour transfer rates. Each vertical tick represents a 24-hour period."), 0, 0,
                 10, 16);
  FSplitter.CreateWnd(FPanel.Handle(), {0, 0, 10, 3});
  FSplitter.OnMoved = [this](int Dy) {
    RECT R;
    GetClientRect(FParent, &R);
    // The list and the graph both stay usable.
    FChartHeight = std::clamp(FChartHeight - Dy, ScaleByDPI(40), std::max<int>(ScaleByDPI(40), R.bottom / 2 + R.bottom / 4));
    Resize();
  };
  FChartPanel.Create(FPanel.Handle(), 0, 0, 10, 10);
  SetWindowLongW(FChartPanel.Handle(), GWL_EXSTYLE, GetWindowLongW(FChartPanel.Handle(), GWL_EXSTYLE) | WS_EX_STATICEDGE);
  FChart.CreateWnd(FChartPanel.Handle(), {0, 0, 10, 10});
  FDayAxis.CreateWnd(FChartPanel.Handle(), {0, 0, 10, 10});

  THistogram& H = FChart.Histogram();
  // The histogram has no window of its own, so its wish to be redrawn goes to the control that
  // hosts it.
  H.OnInvalidate = [this] { FChart.Invalidate(); };
  H.SetEnableAverages(false);
  H.SetVertTickPeriod(24);
  H.SetLeftToRight(LeftToRight);
  H.Tag = 1;
  H.SetEnableDrawOffset(false);
  // Runs after the defaults above, so the registered function can override them.
  if (GraphSettings()) GraphSettings()(H);
  FDayAxis.SetLeftToRight(LeftToRight);

  FList.OnGetItem = [this](int Index, TListItemModel& Item, int& Image) {
    if (Index < 0 || Index >= static_cast<int>(FRecords.size())) return;
    Item = HourlyRowTexts(FRecords[Index], CurrentUnitFormat(FRawNumbers), Unit);
    Image = FRecords[Index].IsTotal ? 1 : 0;
  };
  FList.OnCellStyle = [this](int Index, int SubItem, TCellStyle& Style) {
    Style.Background = GetSysColor(COLOR_WINDOW);
    if (Index < 0 || Index >= static_cast<int>(FRecords.size())) return;
    const THourlyRecord& R = FRecords[Index];
    Style.Bold = R.IsTotal;
    if (ShowPeakHrFeatures && SubItem == 1 && !R.IsTotal) {
      // Indexed by the record's Status, so the order of the colours must follow the values of that
      // enumeration; the assertion keeps the index inside the array.
      const int32_t Colors[] = {OnPeakColor, OffPeakColor, IgnoreColor};
      TFX_ASSERT(R.Status <= hrIgnored);
      Style.Background = static_cast<COLORREF>(Colors[R.Status]);
    }
  };
  FList.OnColumnClick = [this](int Column) {
    // The state advances even with no rows, unlike on the dial-up page.
    HourlyColumnClick(HourlySortState, Column);
    if (FRecords.empty()) return;
    SortHourlyRecords(FRecords, HourlySortState, ShowTotalOnTop);
    InvalidateRect(FList.Handle(), nullptr, TRUE);
  };
  FList.OnSelectItem = [this](int Index) { SelectItem(Index); };
  Resize();
}

void THourlyRatesPage::Resize() {
  RECT R;
  GetClientRect(FParent, &R);
  const int W = R.right, H = R.bottom;
  const int AxisH = ScaleByDPI(14), LegendH = ScaleByDPI(16), SplitH = ScaleByDPI(3);
  // Worked out from the bottom up: at 96 dots per inch, a height of 400 with a graph of 106 puts
  // the graph at 294, the splitter at 291 and the legend at 275, and the list takes the 275 above.
  // Each max stops a small window from giving negative positions.
  const int ChartTop = std::max(H - FChartHeight, 0);
  const int SplitTop = std::max(ChartTop - SplitH, 0);
  const int LegendTop = std::max(SplitTop - LegendH, 0);
  MoveWindow(FPanel.Handle(), 0, 0, W, H, TRUE);
  MoveWindow(FList.Handle(), 0, 0, W, LegendTop, TRUE);
  MoveWindow(FLegend.Handle(), 0, LegendTop, W, LegendH, TRUE);
  FSplitter.SetBounds({0, SplitTop, W, ChartTop});
  MoveWindow(FChartPanel.Handle(), 0, ChartTop, W, H - ChartTop, TRUE);
  RECT C;
  // Measured after the panel has moved, since graph and axis share its new client area, inside the
  // edge.
  GetClientRect(FChartPanel.Handle(), &C);
  FChart.SetBounds({0, 0, C.right, std::max<int>(C.bottom - AxisH, 0)});
  FDayAxis.SetBounds({0, std::max<int>(C.bottom - AxisH, 0), C.right, C.bottom});
  FitListViewColumns(FList.Handle());
}

void THourlyRatesPage::Refresh(bool UserFilterOn, const std::string& UserFilterName) {
  // Emptied before the read starts, so the rows of another user filter are not on show while it
  // runs.
  FChart.Histogram().Clear();
  FRecords.clear();
  FList.SetVirtualCount(0);
  FDayAxis.Clear();
  THourlyOptions O;
  O.SyncInstances = SyncInstances;
  O.UserFilterOn = UserFilterOn;
  O.UserFilterName = UserFilterName;
  O.OutputLimit = HourlyReportOutputLimit;
  O.Now = Now();
  O.Descending = DescendingOrderInReports;
  O.TotalOnTop = ShowTotalOnTop;
  FRead.Start([this, O](TSQLiteDB& DB, bool) {
    auto Sums = std::make_shared<THourlySums>(ReadHourlySums(DB, O));
    // The settings are read with the answer, on the GUI thread.
    return [this, O, Sums] { Fill(BuildHourlyData(*Sums, O)); };
  });
}

void THourlyRatesPage::Fill(THourlyData D) {
  // With no rates the graph stays as Refresh cleared it.
  if (!D.InRates.empty()) FChart.Histogram().LoadHistory(D.InRates, D.OutRates);
  FDayAxis.SetDays(D.AxisDays);
  FRecords = std::move(D.Records);
  FList.SetVirtualCount(static_cast<int>(FRecords.size()));
}

void THourlyRatesPage::SelectItem(int Index) {
  int DayIndex;
  // When the helper finds no day for the row, axis and graph stay where they are.
  if (!HourlySelectionDayIndex(FRecords, HourlySortState, Index, DayIndex)) return;
  FDayAxis.SetFirstIndex(DayIndex);
  // The graph counts in hours and the axis in days: day index 3 is offset 72.
  FChart.Histogram().SetHistoryOffset(DayIndex * 24);
}

void THourlyRatesPage::SetRawNumbers(bool Value) {
  FRawNumbers = Value;
  InvalidateRect(FList.Handle(), nullptr, TRUE);
}

std::function<TListViewModel(bool Raw)> THourlyRatesPage::ExportRows() const {
  // The window reads the rows again whenever it is activated, so also when the export's file dialog
  // closes: the rows are taken once they are in, the window disabled meanwhile as under a dialog.
  if (FRead.Busy()) {
    const TWindowDisabled Disabled(GetAncestor(FParent, GA_ROOT));
    while (FRead.Busy() && !Application().Terminated()) Application().HandleMessage();
  }
  // The rate unit is a setting, so its value is copied into the function here and not looked up
  // when the rows are made.
  return ExportRowsOf(FRecords, FColumns, [RateUnit = Unit](const THourlyRecord& R, const TUnitFormat& F) {
    return HourlyRowTexts(R, F, RateUnit);
  });
}
