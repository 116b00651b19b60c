#include "ui/win32/ReportListView.h"

#include "common/win32/Wide.h"
#include "engine/SettingsLists.h"
#include "engine/SharedRoutines.h"
#include "ui/HighDPI.h"

namespace {
constexpr const char* ColumnsSection = "Columns";
}

TReportListView::~TReportListView() {
  if (FImages) ImageList_Destroy(FImages);
}

void TReportListView::Create(HWND Parent, const std::string& ParentName, const std::string& Name, int X, int Y,
                             int Width, int Height, bool ColumnHeaders) {
  FParentName = ParentName;
  FName = Name;
  // Children (drawn over the rows) are not painted over.
  CreateHandle(Parent, WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_CLIPCHILDREN |
                   (ColumnHeaders ? 0 : LVS_NOCOLUMNHEADER),
               WS_EX_CLIENTEDGE, X, Y, Width, Height, "");
  ListView_SetExtendedListViewStyle(Handle(), LVS_EX_FULLROWSELECT);
}

void TReportListView::AddColumn(const std::string& Caption, int Width) {
  std::wstring Text = ToWide(Caption);
  LVCOLUMNW C{};
  C.mask = LVCF_TEXT | LVCF_WIDTH;
  C.pszText = Text.data();
  C.cx = ScaleByDPI(Width);
  ListView_InsertColumn(Handle(), ColumnCount(), &C);
}

int TReportListView::ColumnCount() const {
  return static_cast<int>(SendMessageW(ListView_GetHeader(Handle()), HDM_GETITEMCOUNT, 0, 0));
}

int TReportListView::ColumnWidth(int Column) const { return ListView_GetColumnWidth(Handle(), Column); }
void TReportListView::SetColumnWidth(int Column, int Width) { ListView_SetColumnWidth(Handle(), Column, Width); }

void TReportListView::SetSmallImages(HIMAGELIST Images) {
  ListView_SetImageList(Handle(), Images, LVSIL_SMALL);
  if (FImages) ImageList_Destroy(FImages);
  FImages = Images;
}

void TReportListView::Clear() { ListView_DeleteAllItems(Handle()); }

int TReportListView::AddItem(const std::string& Caption, int ImageIndex, const std::vector<std::string>& SubItems) {
  std::wstring Text = ToWide(Caption);
  LVITEMW I{};
  I.mask = LVIF_TEXT | LVIF_IMAGE;
  I.iItem = ItemCount();
  I.pszText = Text.data();
  I.iImage = ImageIndex;
  const int Index = static_cast<int>(SendMessageW(Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&I)));
  for (size_t S = 0; S < SubItems.size(); ++S) {
    std::wstring Sub = ToWide(SubItems[S]);
    LVITEMW SI{};
    SI.iSubItem = static_cast<int>(S + 1);
    SI.pszText = Sub.data();
    SendMessageW(Handle(), LVM_SETITEMTEXTW, Index, reinterpret_cast<LPARAM>(&SI));
  }
  return Index;
}

int TReportListView::ItemCount() const { return ListView_GetItemCount(Handle()); }

std::string TReportListView::ItemText(int Item, int Column) const {
  wchar_t Buffer[512] = {};
  LVITEMW I{};
  I.iSubItem = Column;
  I.pszText = Buffer;
  I.cchTextMax = 512;
  SendMessageW(Handle(), LVM_GETITEMTEXTW, Item, reinterpret_cast<LPARAM>(&I));
  return FromWide(Buffer);
}

RECT TReportListView::ItemBounds(int Item) const {
  RECT R{};
  ListView_GetItemRect(Handle(), Item, &R, LVIR_BOUNDS);
  return R;
}

void TReportListView::LoadColumns() {
  for (int C = 0; C < ColumnCount(); ++C)
    SetColumnWidth(C, ColumnWidthIni.ReadInteger(ColumnsSection, ColumnWidthKey(FParentName, FName, C), ColumnWidth(C)));
}

void TReportListView::SaveColumns() const {
  for (int C = 0; C < ColumnCount(); ++C)
    ColumnWidthIni.WriteInteger(ColumnsSection, ColumnWidthKey(FParentName, FName, C), ColumnWidth(C));
}

bool TReportListView::Notify(NMHDR& Header, LRESULT& Result) {
  if (Header.code != NM_CUSTOMDRAW || !OnCustomDrawSubItem) return false;
  auto& Draw = reinterpret_cast<NMLVCUSTOMDRAW&>(Header);
  switch (Draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: Result = CDRF_NOTIFYITEMDRAW; return true;
    case CDDS_ITEMPREPAINT: Result = CDRF_NOTIFYSUBITEMDRAW; return true;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      OnCustomDrawSubItem(static_cast<int>(Draw.nmcd.dwItemSpec), Draw.iSubItem);
      Result = CDRF_DODEFAULT;
      return true;
    default: return false;
  }
}
