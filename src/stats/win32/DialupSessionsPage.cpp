/*
 * Shows logged sessions in a virtual list: the page holds the sessions, and the list asks for a
 * row's texts when it needs them. A choice in the filter starts a background read, whose answer
 * replaces the sessions and sets the new row count. A column click or a change of number format
 * therefore needs no more than a repaint. The export works from the sessions and captions, not
 * from the window.
 */
#include "stats/win32/DialupSessionsPage.h"

#include <algorithm>

#include "common/Language.h"
#include "engine/Settings.h"
#include "engine/Shared.h"
#include "engine/UnitFormat.h"
#include "engine/win32/ShellRoutines.h"
#include "stats/win32/StatsRowImages.h"
#include "stats/win32/UsageCommands.h"
#include "ui/HighDPI.h"

int32_t DialupSortState = 0;

TDialupSessionsPage::TDialupSessionsPage(HWND Parent) : FParent(Parent) {
  FPanel.Create(Parent, 0, 0, 10, 10);
  FFilter.Create(FPanel.Handle(), 0, 0, 200);
  FList.CreateReport(FPanel.Handle(), 0, 30, 10, 10, true);
  FList.SetGridLines(EnableGridLines);
  for (const char* C : {"Connection", "Date", "Duration", "Received", "Sent", "Total"}) {
    FColumns.push_back(Translate(C));
    FList.AddColumn(FColumns.back(), 90);
  }
  FList.SetSmallImages(MakeStatsRowImages(), true);
  FList.OnGetItem = [this](int Index, TListItemModel& Item, int& Image) {
    if (Index < 0 || Index >= static_cast<int>(FSessions.size())) return;
    Item = DialupRowTexts(FSessions[Index], CurrentUnitFormat(FRawNumbers));
    Image = IsDialupTotal(FSessions[Index]) ? 1 : 0;
  };
  FList.OnCellStyle = [this](int Index, int, TCellStyle& Style) {
    Style.Bold = Index >= 0 && Index < static_cast<int>(FSessions.size()) && IsDialupTotal(FSessions[Index]);
  };
  FList.OnColumnClick = [this](int Column) {
    // With one row or none there is nothing to sort, and the click leaves the sort state as it
    // was.
    if (FSessions.size() <= 1) return;
    DialupColumnClick(DialupSortState, Column);
    SortDialupSessions(FSessions, DialupSortState, ShowTotalOnTop);
    InvalidateRect(FList.Handle(), nullptr, TRUE);
  };
  FFilter.OnChange = [this] { Refresh(); };
  FFilter.SetItems(DialupFilterEntries(*DiskDB));
  FFilter.SetItemIndex(0);
  Resize();
  Refresh();
}

void TDialupSessionsPage::Resize() {
  RECT R;
  GetClientRect(FParent, &R);
  MoveWindow(FPanel.Handle(), 0, 0, R.right, R.bottom, TRUE);
  RECT C;
  // The closed height of the combo box is measured, because the height given to it below covers
  // its dropped list. Closed at 21 pixels with a gap of 4, the sessions start at 25.
  GetWindowRect(FFilter.Handle(), &C);
  const int Gap = ScaleByDPI(4), Top = (C.bottom - C.top) + Gap;
  MoveWindow(FFilter.Handle(), 0, 0, R.right, ScaleByDPI(150), TRUE);
  MoveWindow(FList.Handle(), 0, Top, R.right, std::max<LONG>(R.bottom - Top, 0), TRUE);
  FitListViewColumns(FList.Handle());
}

void TDialupSessionsPage::Refresh() {
  TDialupListOptions O;
  const int Chosen = FFilter.ItemIndex();
  // Entry 0, or no selection (-1), sets no connection name, so the options keep their default.
  if (Chosen > 0) O.Connection = FFilter.Item(Chosen);
  O.Descending = DescendingOrderInReports;
  O.TotalOnTop = ShowTotalOnTop;
  FRead.Start([this, O](TSQLiteDB& DB, bool) {
    auto Sessions = std::make_shared<std::vector<TRasItem>>(LoadDialupSessions(DB, O));
    return [this, Sessions] {
      FSessions = std::move(*Sessions);
      // The count is set after the sessions are in place, as the list asks for rows by index into
      // them.
      FList.SetVirtualCount(static_cast<int>(FSessions.size()));
      FList.SetEnabled(DialupLoggingAvailable.load());
    };
  });
}

void TDialupSessionsPage::SetRawNumbers(bool Value) {
  FRawNumbers = Value;
  InvalidateRect(FList.Handle(), nullptr, TRUE);
}

std::function<TListViewModel(bool Raw)> TDialupSessionsPage::ExportRows() const {
  return ExportRowsOf(FSessions, FColumns, [](const TRasItem& S, const TUnitFormat& F) { return DialupRowTexts(S, F); });
}
