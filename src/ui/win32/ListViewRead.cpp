/*
 * Copies a list view's captions and texts into a TListViewModel by sending it messages, columns
 * first, since their number decides how many sub-items are read per row. The messages carry
 * pointers to local buffers, so the control must belong to this process.
 */
#include "ui/win32/ListViewRead.h"

#include <commctrl.h>

#include <vector>

#include "common/win32/Wide.h"

namespace {

// Counted on the header control; a list without one has no columns.
int ColumnCount(HWND ListView) {
  const HWND Header = reinterpret_cast<HWND>(SendMessageW(ListView, LVM_GETHEADER, 0, 0));
  if (!Header) return 0;
  const LRESULT N = SendMessageW(Header, HDM_GETITEMCOUNT, 0, 0);
  return N < 0 ? 0 : static_cast<int>(N);
}

// A text of the control through Read(Buffer, Size), which returns what it got; the buffer grows
// until the text fits with room to spare.
template <class TRead>
std::string ReadGrowing(TRead Read) {
  for (int Size = 256;; Size *= 4) {
    std::vector<wchar_t> Buf(static_cast<size_t>(Size), L'\0');
    const std::wstring Text = Read(Buf.data(), Size);
    // A text that just fits looks the same as one cut off, so 255 characters in the first buffer
    // of 256 cause another read with 1024. At 1048576 the result is taken as it is, which ends the
    // loop.
    if (static_cast<int>(Text.size()) < Size - 1 || Size >= (1 << 20)) return FromWide(Text);
  }
}

std::string ColumnCaption(HWND ListView, int Index) {
  return ReadGrowing([&](wchar_t* Buf, int Size) {
    LVCOLUMNW C{};
    C.mask = LVCF_TEXT;
    C.pszText = Buf;
    C.cchTextMax = Size;
    // A failed read gives an empty text, which ends the growing at once.
    if (!SendMessageW(ListView, LVM_GETCOLUMNW, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&C)))
      return std::wstring();
    // The control may hand back its own buffer instead of filling ours.
    return std::wstring(C.pszText ? C.pszText : L"");
  });
}

std::string ItemText(HWND ListView, int Item, int SubItem) {
  return ReadGrowing([&](wchar_t* Buf, int Size) {
    LVITEMW I{};
    I.iSubItem = SubItem;
    I.pszText = Buf;
    I.cchTextMax = Size;
    const LRESULT N = SendMessageW(ListView, LVM_GETITEMTEXTW, static_cast<WPARAM>(Item), reinterpret_cast<LPARAM>(&I));
    return std::wstring(Buf, static_cast<size_t>(N < 0 ? 0 : N));
  });
}

}  // namespace

std::vector<std::string> ReadListViewColumns(HWND ListView) {
  std::vector<std::string> Captions;
  const int Columns = ColumnCount(ListView);
  for (int C = 0; C < Columns; ++C) Captions.push_back(ColumnCaption(ListView, C));
  return Captions;
}

TListViewModel ReadListView(HWND ListView) {
  TListViewModel M;
  M.Columns = ReadListViewColumns(ListView);
  const int Columns = static_cast<int>(M.Columns.size());
  const LRESULT Count = SendMessageW(ListView, LVM_GETITEMCOUNT, 0, 0);
  for (int I = 0; I < Count; ++I) {
    TListItemModel Item;
    Item.Caption = ItemText(ListView, I, 0);
    // Column 0 is the caption, so three columns give two sub-items; with no columns the caption
    // alone is read.
    for (int C = 1; C < Columns; ++C) Item.SubItems.push_back(ItemText(ListView, I, C));
    M.Items.push_back(std::move(Item));
  }
  return M;
}
