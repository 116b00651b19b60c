#include "ui/win32/ReportListView.h"

#include "common/win32/Wide.h"
#include "ui/HighDPI.h"

void TReportListView::Create(HWND Parent, int X, int Y, int Width, int Height, bool ShowColumnHeaders) {
  CreateHandle(Parent, WC_LISTVIEWW,
               LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_TABSTOP | (ShowColumnHeaders ? 0 : LVS_NOCOLUMNHEADER),
               WS_EX_CLIENTEDGE, X, Y, Width, Height, "");
  SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
               LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
}

void TReportListView::AddColumn(const std::string& Caption, int Width) {
  std::wstring W = ToWide(Caption);
  LVCOLUMNW C{};
  C.mask = LVCF_TEXT | LVCF_WIDTH;
  C.cx = ScaleByDPI(Width);
  C.pszText = W.data();
  SendMessageW(Handle(), LVM_INSERTCOLUMNW, FColumns++, reinterpret_cast<LPARAM>(&C));
}

void TReportListView::AutoSizeColumns() {
  for (int I = 0; I < FColumns; ++I) SendMessageW(Handle(), LVM_SETCOLUMNWIDTH, I, LVSCW_AUTOSIZE);
}

void TReportListView::EnableGroups() { SendMessageW(Handle(), LVM_ENABLEGROUPVIEW, TRUE, 0); }

void TReportListView::AddGroup(int Id, const std::string& Header) {
  std::wstring W = ToWide(Header);
  LVGROUP G{};
  G.cbSize = sizeof G;
  G.mask = LVGF_HEADER | LVGF_GROUPID;
  G.pszHeader = W.data();
  G.iGroupId = Id;
  SendMessageW(Handle(), LVM_INSERTGROUP, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&G));
}

void TReportListView::SetGroupHeader(int Id, const std::string& Header) {
  std::wstring W = ToWide(Header);
  LVGROUP G{};
  G.cbSize = sizeof G;
  G.mask = LVGF_HEADER;
  G.pszHeader = W.data();
  SendMessageW(Handle(), LVM_SETGROUPINFO, Id, reinterpret_cast<LPARAM>(&G));
}

void TReportListView::SetSmallImages(HIMAGELIST Images) {
  SendMessageW(Handle(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(Images));
}

int TReportListView::AddItem(const std::string& Caption, int ImageIndex, int GroupId) {
  std::wstring W = ToWide(Caption);
  LVITEMW I{};
  I.mask = LVIF_TEXT | LVIF_IMAGE | (GroupId >= 0 ? LVIF_GROUPID : 0);
  I.iItem = ItemCount();
  I.pszText = W.data();
  I.iImage = ImageIndex;
  I.iGroupId = GroupId;
  return static_cast<int>(SendMessageW(Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&I)));
}

void TReportListView::SetItemText(int Item, int SubItem, const std::string& Text) {
  std::wstring W = ToWide(Text);
  LVITEMW I{};
  I.iSubItem = SubItem;
  I.pszText = W.data();
  SendMessageW(Handle(), LVM_SETITEMTEXTW, Item, reinterpret_cast<LPARAM>(&I));
}

std::string TReportListView::ItemText(int Item, int SubItem) const {
  std::wstring W(1024, L'\0');
  LVITEMW I{};
  I.iSubItem = SubItem;
  I.pszText = W.data();
  I.cchTextMax = static_cast<int>(W.size());
  W.resize(static_cast<size_t>(SendMessageW(Handle(), LVM_GETITEMTEXTW, Item, reinterpret_cast<LPARAM>(&I))));
  return FromWide(W);
}

int TReportListView::ItemCount() const { return static_cast<int>(SendMessageW(Handle(), LVM_GETITEMCOUNT, 0, 0)); }
