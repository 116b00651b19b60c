/*
 * Keeps two sets of rows: those a read delivered, and the displayed ones made from them with the
 * texts and order of the moment. A refresh reads on a worker, stores the answer and remakes the
 * displayed rows; a change of number format remakes them without reading; a column click sorts the
 * displayed rows in place. All three paths end by filling the list again, so item indexes match
 * the displayed rows, which the bold style relies on.
 */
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

TAtGlanceOptions TAtGlancePage::Options() const {
  TAtGlanceOptions O;
  O.Today = Today();
  O.PeakHours = ShowPeakHrFeatures;
  O.Dialup = ShowDialupFeatures;
  O.Format = CurrentUnitFormat(FRawNumbers);
  return O;
}

void TAtGlancePage::Refresh() {
  // Options and periods are taken on the GUI thread and copied into the read, which may not look
  // at settings.
  const TAtGlanceOptions O = Options();
  const TAtGlancePeriods P = AtGlancePeriods(O.Today);
  FRead.Start([this, O, P](TSQLiteDB& DB, bool Summed) {
    auto Read = std::make_shared<std::vector<TAtGlanceRow>>(ReadAtGlance(DB, Summed, O, P));
    return [this, Read] {
      FStored = std::move(*Read);
      Show();
    };
  });
}

void TAtGlancePage::SetRawNumbers(bool Value) {
  FRawNumbers = Value;
  Show();
}

void TAtGlancePage::Show() {
  const TAtGlanceOptions O = Options();
  std::vector<TAtGlanceRow> Rows = AtGlanceRowsOf(FStored, O);
  // Tag 0 means that no column was clicked yet: the rows keep the order AtGlanceRowsOf gave them.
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
    // Without this a failure halfway would leave the list with its redrawing switched off.
    SendMessageW(FList.Handle(), WM_SETREDRAW, TRUE, 0);
    throw;
  }
  SendMessageW(FList.Handle(), WM_SETREDRAW, TRUE, 0);
  InvalidateRect(FList.Handle(), nullptr, TRUE);
}
