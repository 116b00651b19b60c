#include "ui/win32/ListViewRead.h"

#include <commctrl.h>

#include <vector>

#include "common/win32/Wide.h"

namespace {

int ColumnCount(HWND ListView) {
  const HWND Header = reinterpret_cast<HWND>(SendMessageW(ListView, LVM_GETHEADER, 0, 0));
  if (!Header) return 0;
  const LRESULT N = SendMessageW(Header, HDM_GETITEMCOUNT, 0, 0);
  return N < 0 ? 0 : static_cast<int>(N);
}

// The column's caption; the buffer grows until the text fits with room to spare.
std::string ColumnCaption(HWND ListView, int Index) {
  for (int Size = 256;; Size *= 4) {
    std::vector<wchar_t> Buf(static_cast<size_t>(Size), L'\0');
    LVCOLUMNW C{};
    C.mask = LVCF_TEXT;
    C.pszText = Buf.data();
    C.cchTextMax = Size;
    if (!SendMessageW(ListView, LVM_GETCOLUMNW, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&C))) return {};
    // The control may hand back its own buffer instead of filling ours.
    const std::wstring Text(C.pszText ? C.pszText : L"");
    if (static_cast<int>(Text.size()) < Size - 1 || Size >= (1 << 20)) return FromWide(Text);
  }
}

std::string ItemText(HWND ListView, int Item, int SubItem) {
  for (int Size = 256;; Size *= 4) {
    std::vector<wchar_t> Buf(static_cast<size_t>(Size), L'\0');
    LVITEMW I{};
    I.iSubItem = SubItem;
    I.pszText = Buf.data();
    I.cchTextMax = Size;
    const LRESULT N = SendMessageW(ListView, LVM_GETITEMTEXTW, static_cast<WPARAM>(Item), reinterpret_cast<LPARAM>(&I));
    if (N < Size - 1 || Size >= (1 << 20)) return FromWide(std::wstring(Buf.data(), static_cast<size_t>(N < 0 ? 0 : N)));
  }
}

}  // namespace

TListViewModel ReadListView(HWND ListView) {
  TListViewModel M;
  const int Columns = ColumnCount(ListView);
  for (int C = 0; C < Columns; ++C) M.Columns.push_back(ColumnCaption(ListView, C));
  const LRESULT Count = SendMessageW(ListView, LVM_GETITEMCOUNT, 0, 0);
  for (int I = 0; I < Count; ++I) {
    TListItemModel Item;
    Item.Caption = ItemText(ListView, I, 0);
    for (int C = 1; C < Columns; ++C) Item.SubItems.push_back(ItemText(ListView, I, C));
    M.Items.push_back(std::move(Item));
  }
  return M;
}
