/*
 * Wraps a report-style list view by sending it LVM_ messages; the rows, texts, check marks and
 * widths live in the control, not in this class. Texts are converted to wide strings on the way in
 * and back on the way out. Notify turns the control's notifications into the On... callbacks,
 * including the staged custom-draw exchange. Whole-list reads go through ReadListView, and the two
 * free functions at the end carry column widths to and from ColumnWidthIni.
 */
#include "ui/win32/ListView.h"

#include <windowsx.h>

#include "common/win32/Wide.h"
#include "engine/SettingsLists.h"
#include "engine/SharedRoutines.h"
#include "ui/HighDPI.h"
#include "ui/win32/ListViewRead.h"

TListView::~TListView() {
  if (FOwnedImages) ImageList_Destroy(FOwnedImages);
}

void TListView::Create(HWND Parent, int X, int Y, int Width, int Height, bool ShowColumnHeaders) {
  // Children drawn over the rows (gauges) are not painted over.
  CreateHandle(Parent, WC_LISTVIEWW,
               LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_TABSTOP | WS_BORDER | WS_CLIPCHILDREN |
                   (ShowColumnHeaders ? 0 : LVS_NOCOLUMNHEADER),
               0, X, Y, Width, Height, "");
  SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

void TListView::AddColumn(const std::string& Caption, int Width) {
  std::wstring Text = ToWide(Caption);
  LVCOLUMNW C{};
  C.mask = LVCF_TEXT | LVCF_WIDTH;
  C.pszText = Text.data();
  C.cx = ScaleByDPI(Width);
  // The current count is the index just past the last column, so the new one is appended.
  const int Index = ColumnCount();
  SendMessageW(Handle(), LVM_INSERTCOLUMNW, Index, reinterpret_cast<LPARAM>(&C));
}

void TListView::SetColumnCaption(int Index, const std::string& Caption) {
  std::wstring Text = ToWide(Caption);
  LVCOLUMNW C{};
  C.mask = LVCF_TEXT;
  C.pszText = Text.data();
  SendMessageW(Handle(), LVM_SETCOLUMNW, Index, reinterpret_cast<LPARAM>(&C));
}

int TListView::ColumnCount() const {
  const HWND Header = reinterpret_cast<HWND>(SendMessageW(Handle(), LVM_GETHEADER, 0, 0));
  return Header ? static_cast<int>(SendMessageW(Header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int TListView::ColumnWidth(int Column) const {
  return static_cast<int>(SendMessageW(Handle(), LVM_GETCOLUMNWIDTH, Column, 0));
}

// Takes screen pixels as ColumnWidth returns them, unlike AddColumn, which scales its width. At
// 150% a column added as 100 reads back as 150 and must be set as 150.
void TListView::SetColumnWidth(int Column, int Width) { SendMessageW(Handle(), LVM_SETCOLUMNWIDTH, Column, Width); }

RECT TListView::ItemBounds(int Index) const {
  RECT R{};
  // The message reads the wanted part of the row from left, then overwrites the whole rectangle
  // with the answer.
  R.left = LVIR_BOUNDS;
  SendMessageW(Handle(), LVM_GETITEMRECT, Index, reinterpret_cast<LPARAM>(&R));
  return R;
}

void TListView::AutoSizeColumns() {
  // LVSCW_AUTOSIZE measures the items' texts only, so a column's caption may end up cut off.
  for (int I = 0, N = ColumnCount(); I < N; ++I) SendMessageW(Handle(), LVM_SETCOLUMNWIDTH, I, LVSCW_AUTOSIZE);
}

void TListView::EnableGroups() { SendMessageW(Handle(), LVM_ENABLEGROUPVIEW, TRUE, 0); }

void TListView::AddGroup(int Id, const std::string& Header) {
  std::wstring W = ToWide(Header);
  LVGROUP G{};
  G.cbSize = sizeof G;
  G.mask = LVGF_HEADER | LVGF_GROUPID;
  G.pszHeader = W.data();
  G.iGroupId = Id;
  // Position -1 puts the group after the existing ones. The Id stored with it is what
  // SetGroupHeader and AddItem refer to later.
  SendMessageW(Handle(), LVM_INSERTGROUP, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&G));
}

void TListView::SetGroupHeader(int Id, const std::string& Header) {
  std::wstring W = ToWide(Header);
  LVGROUP G{};
  G.cbSize = sizeof G;
  // Only the header is marked as valid, so the group's other properties stay as they are.
  G.mask = LVGF_HEADER;
  G.pszHeader = W.data();
  SendMessageW(Handle(), LVM_SETGROUPINFO, Id, reinterpret_cast<LPARAM>(&G));
}

void TListView::SetItemText(int Index, int SubItem, const std::string& Text) {
  std::wstring W = ToWide(Text);
  LVITEMW I{};
  I.iSubItem = SubItem;
  I.pszText = W.data();
  SendMessageW(Handle(), LVM_SETITEMTEXTW, Index, reinterpret_cast<LPARAM>(&I));
}

std::string TListView::ItemText(int Index, int SubItem) const {
  // Room for 1023 characters and the closing zero; a longer text comes back cut. The message
  // returns the length copied, and the resize below drops the unused rest of the buffer.
  std::wstring W(1024, L'\0');
  LVITEMW I{};
  I.iSubItem = SubItem;
  I.pszText = W.data();
  I.cchTextMax = static_cast<int>(W.size());
  W.resize(static_cast<size_t>(SendMessageW(Handle(), LVM_GETITEMTEXTW, Index, reinterpret_cast<LPARAM>(&I))));
  return FromWide(W);
}

void TListView::SetGridLines(bool Value) {
  SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, Value ? LVS_EX_GRIDLINES : 0);
}

void TListView::SetSmallImages(HIMAGELIST Images, bool TakeOwnership) {
  SendMessageW(Handle(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(Images));
  // The control already has the new list when the old owned one is destroyed. Setting the same
  // list again must not destroy it, hence the comparison.
  if (FOwnedImages && FOwnedImages != Images) ImageList_Destroy(FOwnedImages);
  FOwnedImages = TakeOwnership ? Images : nullptr;
}

int TListView::AddItem(const TListItemModel& Item, int ImageIndex, int GroupId) {
  std::wstring Caption = ToWide(Item.Caption);
  LVITEMW I{};
  // The control looks only at fields named in the mask, so an image or group of -1 is left out
  // rather than stored as a number.
  I.mask = LVIF_TEXT | (ImageIndex >= 0 ? LVIF_IMAGE : 0) | (GroupId >= 0 ? LVIF_GROUPID : 0);
  I.iItem = ItemCount();
  I.pszText = Caption.data();
  I.iImage = ImageIndex;
  I.iGroupId = GroupId;
  const int Index = static_cast<int>(SendMessageW(Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&I)));
  if (Index < 0) return Index;
  // The caption fills column 0, so SubItems[0] goes to column 1, SubItems[1] to column 2 and so
  // on. A failed insert has returned above, as there is no row to fill.
  for (size_t S = 0; S < Item.SubItems.size(); ++S) SetItemText(Index, static_cast<int>(S + 1), Item.SubItems[S]);
  return Index;
}

void TListView::SetCheckBoxes(bool Value) {
  SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, Value ? LVS_EX_CHECKBOXES : 0);
}

// The check box is a state image: 1 is the empty box, 2 the ticked one. Without check boxes the
// state image is normally 0, which reads as not checked.
bool TListView::Checked(int Index) const {
  return (SendMessageW(Handle(), LVM_GETITEMSTATE, Index, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) ==
         INDEXTOSTATEIMAGEMASK(2);
}

void TListView::SetChecked(int Index, bool Value) {
  LVITEMW I{};
  I.stateMask = LVIS_STATEIMAGEMASK;
  I.state = INDEXTOSTATEIMAGEMASK(Value ? 2 : 1);
  SendMessageW(Handle(), LVM_SETITEMSTATE, Index, reinterpret_cast<LPARAM>(&I));
}

void TListView::SetEditableCaptions(bool Value) {
  const LONG_PTR Style = GetWindowLongPtrW(Handle(), GWL_STYLE);
  // The cast comes before the complement so that the mask has the full width of the style value
  // and clears just this one bit.
  SetWindowLongPtrW(Handle(), GWL_STYLE, Value ? Style | LVS_EDITLABELS : Style & ~LONG_PTR(LVS_EDITLABELS));
}

// The list must have the focus before LVM_EDITLABELW can open the edit field. The global SetFocus
// is called with the list's own window.
void TListView::EditCaption(int Index) {
  ::SetFocus(Handle());
  SendMessageW(Handle(), LVM_EDITLABELW, Index, 0);
}

LPARAM TListView::ItemData(int Index) const {
  // Starts zeroed, so a row that cannot be read gives 0.
  LVITEMW I{};
  I.mask = LVIF_PARAM;
  I.iItem = Index;
  SendMessageW(Handle(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&I));
  return I.lParam;
}

void TListView::SetItemData(int Index, LPARAM Data) {
  LVITEMW I{};
  I.mask = LVIF_PARAM;
  I.iItem = Index;
  I.lParam = Data;
  SendMessageW(Handle(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&I));
}

// The values are taken after the row was added, which is why the end is Maximum - Page and not one
// more. With 20 rows, 10 to a page, the end is position 10; a 21st row makes Maximum 20, and 10 >=
// 20 - 10 follows. At position 9 the view stays.
bool ListViewFollowsNewRow(int Position, int Maximum, int Page) { return Position >= Maximum - Page; }

void TListView::AddItemFollowing(const TListItemModel& Item, int ImageIndex) {
  // The row is added before the scroll data is read, as ListViewFollowsNewRow expects.
  const int Index = AddItem(Item, ImageIndex);
  SCROLLINFO Info{};
  Info.cbSize = sizeof Info;
  Info.fMask = SIF_ALL;
  // A list without a scroll bar has no scroll information: it shows its end already.
  const bool Follow = !GetScrollInfo(Handle(), SB_VERT, &Info) ||
                      ListViewFollowsNewRow(Info.nPos, Info.nMax, static_cast<int>(Info.nPage));
  if (Follow && Index >= 0) SendMessageW(Handle(), LVM_ENSUREVISIBLE, Index, FALSE);
  InvalidateRect(Handle(), nullptr, FALSE);
}

void TListView::Clear() { SendMessageW(Handle(), LVM_DELETEALLITEMS, 0, 0); }

int TListView::ItemCount() const { return static_cast<int>(SendMessageW(Handle(), LVM_GETITEMCOUNT, 0, 0)); }

int TListView::SelectedIndex() const {
  // Starting from -1 makes the search begin at the first row.
  return static_cast<int>(SendMessageW(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void TListView::SetSelectedIndex(int Index) {
  LVITEMW I{};
  // Selection and focus move together, so the arrow keys continue from the row set here.
  I.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  I.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(Handle(), LVM_SETITEMSTATE, Index, reinterpret_cast<LPARAM>(&I));
}

TListViewModel TListView::Model() const { return ReadListView(Handle()); }

TListItemModel TListView::Item(int Index) const {
  // Reads the entire control to return one row, so calling this in a loop over the rows gets slow.
  // An index out of range gives an empty item.
  TListViewModel M = Model();
  return Index >= 0 && Index < static_cast<int>(M.Items.size()) ? M.Items[Index] : TListItemModel{};
}

// True means the notification is answered by Result; false leaves it to the default handling.
bool TListView::Notify(NMHDR& Header, LRESULT& Result) {
  if (Header.code == NM_RCLICK && OnContextPopup) {
    POINT At;
    GetCursorPos(&At);
    OnContextPopup(At);
    Result = 0;
    return true;
  }
  if (Header.code == LVN_ITEMCHANGED && OnSelectionChange) {
    const auto& N = reinterpret_cast<const NMLISTVIEW&>(Header);
    // The exclusive-or keeps only state bits that changed, so a row that merely gains the focus is
    // ignored. Moving the selection from one row to another reports twice, once for each row.
    if ((N.uChanged & LVIF_STATE) && ((N.uOldState ^ N.uNewState) & LVIS_SELECTED)) OnSelectionChange();
    return false;
  }
  // An edited caption is taken; a cancelled edit brings no text.
  if (Header.code == LVN_ENDLABELEDITW) {
    Result = reinterpret_cast<NMLVDISPINFOW&>(Header).item.pszText != nullptr;
    return true;
  }
  // Without a drawing callback the custom-draw stages are declined at once, and the control paints
  // by itself.
  if (Header.code != NM_CUSTOMDRAW || (!OnCustomDrawSubItem && !OnItemTextColor)) return false;
  auto& Draw = reinterpret_cast<NMLVCUSTOMDRAW&>(Header);
  switch (Draw.nmcd.dwDrawStage) {
    // The control sends the later stages only when asked: this answer requests one notification
    // per row, and the row stage then requests one per sub-item if OnCustomDrawSubItem is set.
    case CDDS_PREPAINT: Result = CDRF_NOTIFYITEMDRAW; return true;
    case CDDS_ITEMPREPAINT:
      if (OnItemTextColor) {
        const COLORREF Color = OnItemTextColor(static_cast<int>(Draw.nmcd.dwItemSpec));
        if (Color != CLR_INVALID) Draw.clrText = Color;
      }
      Result = OnCustomDrawSubItem ? CDRF_NOTIFYSUBITEMDRAW : CDRF_NEWFONT;
      return true;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      if (!OnCustomDrawSubItem) return false;
      OnCustomDrawSubItem(static_cast<int>(Draw.nmcd.dwItemSpec), Draw.iSubItem);
      // The control still paints the sub-item after the callback.
      Result = CDRF_DODEFAULT;
      return true;
    default: return false;
  }
}

void LoadListViewColumns(TListView& ListView, const std::string& ParentName, const std::string& ListViewName) {
  for (int C = 0; C < ListView.ColumnCount(); ++C) {
    const int Current = ListView.ColumnWidth(C);
    // The current width is the default, so a column with no stored entry keeps its size. The value
    // stays 64 bits wide until its range is checked; a stored 0 or 40000 is ignored.
    const int64_t Width = ColumnWidthIni.ReadInteger("Columns", ColumnWidthKey(ParentName, ListViewName, C), Current);
    // A stored width the control cannot take keeps the current one.
    if (Width > 0 && Width < 0x8000) ListView.SetColumnWidth(C, static_cast<int>(Width));
  }
}

// The key holds the column's index, so loading needs the same two names and the same column order.
void SaveListViewColumns(const TListView& ListView, const std::string& ParentName, const std::string& ListViewName) {
  for (int C = 0; C < ListView.ColumnCount(); ++C)
    ColumnWidthIni.WriteInteger("Columns", ColumnWidthKey(ParentName, ListViewName, C), ListView.ColumnWidth(C));
}
