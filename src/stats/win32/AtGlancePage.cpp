#include "stats/win32/AtGlancePage.h"

#include "common/DateTime.h"
#include "common/Language.h"
#include "engine/Settings.h"
#include "engine/UnitFormat.h"
#include "engine/win32/ShellRoutines.h"
#include "stats/win32/StatsRowImages.h"

TAtGlancePage::TAtGlancePage(HWND Parent) : FParent(Parent) {
  FPanel.Create(Parent, 0, 0, 10, 10);
  FList.CreateReport(FPanel.Handle(), 0, 0, 10, 10, false);
  FList.SetGridLines(EnableGridLines);
  for (const char* C : {"User Name", "Today", "This Week", "This Month", "This Year"}) FList.AddColumn(Translate(C), 100);
  FList.SetSmallImages(MakeStatsRowImages(), true);
  FList.EnableGroups();
  FList.OnColumnClick = [this](int Column) {
    AtGlanceColumnClick(FTag, Column);
    SortAtGlance(FRows, FTag);
    Fill();
  };
  FList.OnCellStyle = [this](int Index, int, TCellStyle& Style) {
    Style.Bold = Index >= 0 && Index < static_cast<int>(FRows.size()) && FRows[Index].Holder.IsTotal();
  };
  Resize();
}

void TAtGlancePage::Resize() {
  RECT R;
  GetClientRect(FParent, &R);
  MoveWindow(FPanel.Handle(), 0, 0, R.right, R.bottom, TRUE);
  MoveWindow(FList.Handle(), 0, 0, R.right, R.bottom, TRUE);
  FitListViewColumns(FList.Handle());
}

void TAtGlancePage::Refresh(bool RawNumbers) {
  TAtGlanceOptions O;
  O.Today = Today();
  O.PeakHours = ShowPeakHrFeatures;
  O.Dialup = ShowDialupFeatures;
  O.Format = CurrentUnitFormat(RawNumbers);
  // The list shows what it held until the new rows are all read.
  std::vector<TAtGlanceRow> Rows = BuildAtGlance(*DiskDB, O);
  if (FTag != 0) SortAtGlance(Rows, FTag);
  FRows = std::move(Rows);
  SendMessageW(FList.Handle(), LVM_REMOVEALLGROUPS, 0, 0);
  for (const auto& [Id, Header] : AtGlanceGroups(O)) FList.AddGroup(Id, Header);
  Fill();
}

void TAtGlancePage::Fill() {
  SendMessageW(FList.Handle(), WM_SETREDRAW, FALSE, 0);
  try {
    FList.Clear();
    for (const TAtGlanceRow& R : FRows) FList.AddItem(R.Texts, R.ImageIndex, R.Group);
  } catch (...) {
    SendMessageW(FList.Handle(), WM_SETREDRAW, TRUE, 0);
    throw;
  }
  SendMessageW(FList.Handle(), WM_SETREDRAW, TRUE, 0);
  InvalidateRect(FList.Handle(), nullptr, TRUE);
}
