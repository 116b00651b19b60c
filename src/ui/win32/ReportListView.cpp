#include "ui/win32/ReportListView.h"

#include <algorithm>

#include "common/win32/Wide.h"

TReportListView::~TReportListView() {
  if (FBoldFont) DeleteObject(FBoldFont);
}

void TReportListView::CreateReport(HWND Parent, int X, int Y, int Width, int Height, bool Virtual) {
  FVirtual = Virtual;
  CreateHandle(Parent, WC_LISTVIEWW,
               LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_TABSTOP | WS_BORDER | (Virtual ? LVS_OWNERDATA : 0),
               0, X, Y, Width, Height, "");
  SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

void TReportListView::SetVirtualCount(int Count) {
  // LVSICF_NOSCROLL keeps the scroll position when the number of rows changes.
  SendMessageW(Handle(), LVM_SETITEMCOUNT, Count, LVSICF_NOSCROLL);
  InvalidateRect(Handle(), nullptr, TRUE);
}

void TReportListView::RowsReordered(const std::vector<int>& OldIndex) {
  const HWND List = Handle();
  const int Selected = SelectedIndex();
  const int Focused = static_cast<int>(SendMessageW(List, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  if (Selected >= 0 || Focused >= 0) {
    // Moving the focus may scroll to it; the view is put back.
    const int Top = static_cast<int>(SendMessageW(List, LVM_GETTOPINDEX, 0, 0));
    LVITEMW Off{};
    Off.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(List, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&Off));
    for (int I = 0; I < static_cast<int>(OldIndex.size()); ++I) {
      LVITEMW On{};
      On.stateMask = On.state = (OldIndex[I] == Focused ? LVIS_FOCUSED : 0u) | (OldIndex[I] == Selected ? LVIS_SELECTED : 0u);
      if (On.state) SendMessageW(List, LVM_SETITEMSTATE, I, reinterpret_cast<LPARAM>(&On));
    }
    if (const int Moved = static_cast<int>(SendMessageW(List, LVM_GETTOPINDEX, 0, 0)) - Top) {
      const RECT Row = ItemBounds(0);
      SendMessageW(List, LVM_SCROLL, 0, -Moved * (Row.bottom - Row.top));
    }
  }
  InvalidateRect(List, nullptr, FALSE);
}

int TReportListView::FindCaption(const LVFINDINFOW& Find, int Start) {
  if (!(Find.flags & (LVFI_STRING | LVFI_PARTIAL)) || !Find.psz) return -1;
  auto Lower = [](std::wstring Text) {
    if (!Text.empty()) CharLowerBuffW(Text.data(), static_cast<DWORD>(Text.size()));
    return Text;
  };
  const std::wstring Wanted = Lower(Find.psz);
  const int Count = ItemCount();
  Start = std::clamp(Start, 0, std::max(Count, 0));
  for (int Step = 0; Step < Count; ++Step) {
    const int Index = Start + Step < Count ? Start + Step : Start + Step - Count;
    if (Index < Start && !(Find.flags & LVFI_WRAP)) break;
    TListItemModel Item;
    int Image = 0;
    OnGetItem(Index, Item, Image);
    const std::wstring Caption = Lower(ToWide(Item.Caption));
    if ((Find.flags & LVFI_PARTIAL) ? Caption.compare(0, Wanted.size(), Wanted) == 0 : Caption == Wanted) return Index;
  }
  return -1;
}

HFONT TReportListView::NormalFont() const {
  auto Current = reinterpret_cast<HFONT>(SendMessageW(Handle(), WM_GETFONT, 0, 0));
  // WM_GETFONT answers null while the control uses the system font.
  return Current ? Current : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HFONT TReportListView::BoldFont() {
  if (!FBoldFont) {
    // Copies the list's current font and changes only the weight, so bold cells keep its face and
    // size.
    LOGFONTW F{};
    GetObjectW(NormalFont(), sizeof F, &F);
    F.lfWeight = FW_BOLD;
    FBoldFont = CreateFontIndirectW(&F);
  }
  return FBoldFont;
}

bool TReportListView::Notify(NMHDR& Header, LRESULT& Result) {
  switch (Header.code) {
    case LVN_GETDISPINFOW: {
      if (!FVirtual || !OnGetItem) return false;
      auto& Info = reinterpret_cast<NMLVDISPINFOW&>(Header);
      TListItemModel Item;
      int Image = 0;
      OnGetItem(Info.item.iItem, Item, Image);
      if ((Info.item.mask & LVIF_TEXT) && Info.item.pszText && Info.item.cchTextMax > 0) {
        const size_t Sub = static_cast<size_t>(std::max(Info.item.iSubItem, 0));
        FDispText = Sub == 0 ? ToWide(Item.Caption) : Sub <= Item.SubItems.size() ? ToWide(Item.SubItems[Sub - 1]) : L"";
        const size_t N = std::min<size_t>(FDispText.size(), static_cast<size_t>(Info.item.cchTextMax - 1));
        FDispText.copy(Info.item.pszText, N);
        Info.item.pszText[N] = L'\0';
      }
      if (Info.item.mask & LVIF_IMAGE) Info.item.iImage = Image;
      Result = 0;
      return true;
    }
    case LVN_ODFINDITEMW: {
      // Typing the first letters of a row selects it, as in a list of its own items.
      if (!FVirtual || !OnGetItem) return false;
      const auto& Find = reinterpret_cast<const NMLVFINDITEMW&>(Header);
      Result = FindCaption(Find.lvfi, Find.iStart);
      return true;
    }
    case LVN_COLUMNCLICK:
      if (!OnColumnClick) return false;
      OnColumnClick(reinterpret_cast<NMLISTVIEW&>(Header).iSubItem);
      Result = 0;
      return true;
    case LVN_ITEMCHANGED: {
      const auto& Change = reinterpret_cast<NMLISTVIEW&>(Header);
      if (!OnSelectItem || !(Change.uChanged & LVIF_STATE)) return false;
      if ((Change.uNewState & LVIS_SELECTED) && !(Change.uOldState & LVIS_SELECTED) && Change.iItem >= 0)
        OnSelectItem(Change.iItem);
      Result = 0;
      return true;
    }
    case NM_CUSTOMDRAW: {
      if (!OnCellStyle) return TListView::Notify(Header, Result);
      auto& Draw = reinterpret_cast<NMLVCUSTOMDRAW&>(Header);
      switch (Draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT: Result = CDRF_NOTIFYITEMDRAW; return true;
        case CDDS_ITEMPREPAINT: Result = CDRF_NOTIFYSUBITEMDRAW; return true;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
          TCellStyle Style;
          OnCellStyle(static_cast<int>(Draw.nmcd.dwItemSpec), Draw.iSubItem, Style);
          Draw.clrTextBk = Style.Background;
          SelectObject(Draw.nmcd.hdc, Style.Bold ? BoldFont() : NormalFont());
          Result = CDRF_NEWFONT;
          return true;
        }
        default: return false;
      }
    }
    default: return TListView::Notify(Header, Result);
  }
}
