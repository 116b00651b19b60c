/*
 * Keeps a list of pages in step with the tabs of a Win32 tab control. A hidden page keeps its
 * index but has no tab, so TabOfPage translates between the two numberings. Changes to the tabs
 * are followed by a new layout where the rows may have changed. Code selects through
 * SetActivePage; a user's click reaches the same method through Notify, which then calls OnChange.
 */
#include "stats/win32/TotalsPages.h"

#include <commctrl.h>

#include "ui/win32/PageControl.h"

void TTotalsPages::Create(HWND Parent) {
  CreateHandle(Parent, WC_TABCONTROLW, TCS_MULTILINE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0, 0, 0, 0, "");
  PaintTabsAroundPages(Handle());
}

TPanel& TTotalsPages::AddPage(const std::string& Caption) {
  TPage P;
  P.Caption = Caption;
  P.Panel = std::make_unique<TPanel>();
  P.Panel->Create(Handle(), 0, 0, 0, 0);
  P.Panel->SetVisible(false);
  // The page joins the list before its tab is inserted, because TabOfPage and PageCount read the
  // list. Growth of the vector moves only the pointer, so panel references handed out earlier stay
  // valid.
  FPages.push_back(std::move(P));
  // One tab more at the end; the pages move only when the tabs take another row.
  const int Rows = TabCtrl_GetRowCount(Handle());
  InsertTab(TabOfPage(PageCount() - 1), Caption);
  if (TabCtrl_GetRowCount(Handle()) != Rows) LayoutPages();
  else PlacePage(FPages.back());
  // The first page becomes active by itself; an OnShowing already set runs here, before the caller
  // has the panel.
  if (FActive < 0) SetActivePage(0);
  return *FPages.back().Panel;
}

void TTotalsPages::SetPageCaption(int Index, const std::string& Caption) {
  FPages.at(Index).Caption = Caption;
  const int Tab = TabOfPage(Index);
  if (Tab < 0) return;
  // Only the one tab: rebuilding them all moves every page, each a window of lists.
  const int Rows = TabCtrl_GetRowCount(Handle());
  SendTabCaption(Handle(), TCM_SETITEMW, Tab, Caption);
  if (TabCtrl_GetRowCount(Handle()) != Rows) LayoutPages();
}

void TTotalsPages::InsertTab(int Tab, const std::string& Caption) { SendTabCaption(Handle(), TCM_INSERTITEMW, Tab, Caption); }

void TTotalsPages::SetPageVisible(int Index, bool Value) {
  FPages.at(Index).Visible = Value;
  // The tabs are rebuilt first, so that SetActivePage below selects by the new tab numbers.
  RebuildTabs();
  if (!Value && FActive == Index) {
    for (int I = 0; I < PageCount(); ++I)
      if (FPages[I].Visible) {
        SetActivePage(I);
        return;
      }
  }
}

// With pages shown, hidden, shown, page 2 has tab 1 and page 1 gives -1.
int TTotalsPages::TabOfPage(int Index) const {
  int Tab = 0;
  for (int I = 0; I < Index; ++I) Tab += FPages[I].Visible;
  return FPages.at(Index).Visible ? Tab : -1;
}

void TTotalsPages::RebuildTabs() {
  TabCtrl_DeleteAllItems(Handle());
  int Tab = 0;
  for (const TPage& P : FPages)
    if (P.Visible) InsertTab(Tab++, P.Caption);
  // Deleting the tabs lost the selection. An active page that was just hidden has no tab to
  // select, and SetPageVisible then picks another.
  if (FActive >= 0 && TabOfPage(FActive) >= 0) TabCtrl_SetCurSel(Handle(), TabOfPage(FActive));
  LayoutPages();  // the rows of tabs may have changed
}

void TTotalsPages::SetActivePage(int Index) {
  if (Index < 0 || Index >= PageCount() || !FPages[Index].Visible) return;
  FActive = Index;
  // TabCtrl_SetCurSel sends no TCN_SELCHANGE, so this doesn't come back through Notify.
  TabCtrl_SetCurSel(Handle(), TabOfPage(Index));
  if (OnShowing) OnShowing(Index);
  for (int I = 0; I < PageCount(); ++I) FPages[I].Panel->SetVisible(I == Index);
}

void TTotalsPages::Place(const RECT& B) {
  MoveWindow(Handle(), B.left, B.top, B.right - B.left, B.bottom - B.top, TRUE);
  LayoutPages();
}

SIZE TTotalsPages::PageSize() const {
  const RECT R = PageBounds();
  return SIZE{R.right - R.left, R.bottom - R.top};
}

RECT TTotalsPages::PageBounds() const {
  RECT R;
  GetClientRect(Handle(), &R);
  // FALSE turns the control's whole area into the part left for pages under the rows of tabs.
  TabCtrl_AdjustRect(Handle(), FALSE, &R);
  return R;
}

void TTotalsPages::PlacePage(const TPage& P) {
  const RECT R = PageBounds();
  MoveWindow(P.Panel->Handle(), R.left, R.top, R.right - R.left, R.bottom - R.top, TRUE);
}

void TTotalsPages::LayoutPages() {
  for (const TPage& P : FPages) PlacePage(P);
}

bool TTotalsPages::Notify(NMHDR& Header, LRESULT& Result) {
  if (Header.code != TCN_SELCHANGE) return false;
  const int Tab = TabCtrl_GetCurSel(Handle());
  for (int I = 0; I < PageCount(); ++I)
    if (TabOfPage(I) == Tab) {
      SetActivePage(I);
      break;
    }
  if (OnChange) OnChange();
  Result = 0;
  return true;
}
