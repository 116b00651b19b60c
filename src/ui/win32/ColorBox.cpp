/*
 * Shows colours in an owner-drawn combo box and in a painted panel, and opens the system's colour
 * dialogue. The box keeps each colour as item data in its window, and Colors() reads it back both
 * for selecting and for drawing. User actions leave through the OnChange and OnDblClick callbacks.
 */
#include "ui/win32/ColorBox.h"

#include <commdlg.h>

#include "common/win32/ProcBinding.h"
#include "common/win32/Wide.h"
#include "ui/ColorBoxColors.h"
#include "ui/HighDPI.h"

void TColorBox::Create(HWND Parent, int X, int Y, int Width) {
  CreateHandle(Parent, WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP,
               0, X, Y, Width, 300, "");
  // The measuring message came before this object was attached to the window.
  SendMessageW(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), ScaleByDPI(16));
  // Index 0 sets the height of the whole list, as fixed owner-drawn items share one; -1 above
  // means the closed box.
  SendMessageW(Handle(), CB_SETITEMHEIGHT, 0, ScaleByDPI(16));
  // The palette goes in first, so a colour that is in both lists is selected at its palette entry.
  for (const auto& E : ColorBoxPalette()) AddEntry(E.Name, E.Color);
  for (const auto& E : StandardAndExtendedColors()) AddEntry(E.Name, E.Color);
}

void TColorBox::AddEntry(const std::string& Name, TColor Color) {
  const LRESULT I = SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(Name).c_str()));
  // CBS_HASSTRINGS makes the box keep the names itself, which leaves the item data free for the
  // colour. A negative result is an error, not an index.
  if (I >= 0) SendMessageW(Handle(), CB_SETITEMDATA, I, Color);
}

int TColorBox::Count() const { return static_cast<int>(SendMessageW(Handle(), CB_GETCOUNT, 0, 0)); }

TColor TColorBox::Colors(int Index) const {
  const LRESULT D = SendMessageW(Handle(), CB_GETITEMDATA, Index, 0);
  // CB_ERR is -1 and has to be caught before the mask, which would turn it into white.
  return D == CB_ERR ? clBlack : static_cast<TColor>(D) & 0xFFFFFF;
}

int TColorBox::ItemIndex() const { return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0)); }
void TColorBox::SetItemIndex(int Index) { SendMessageW(Handle(), CB_SETCURSEL, Index, 0); }

TColor TColorBox::Selected() const {
  const int I = ItemIndex();
  return I < 0 ? clBlack : Colors(I);
}

void TColorBox::SetSelected(TColor Color) {
  Color &= 0xFFFFFF;
  for (int I = 0, N = Count(); I < N; ++I)
    if (I != FCustomIndex && Colors(I) == Color) return SetItemIndex(I);
  // At most one custom entry exists: the first unlisted colour appends it, the next one recolours
  // it. Without CBS_SORT new entries go last, so its index is Count() - 1.
  if (FCustomIndex < 0) {
    AddEntry("Custom", Color);
    FCustomIndex = Count() - 1;
  } else {
    SendMessageW(Handle(), CB_SETITEMDATA, FCustomIndex, Color);
  }
  SetItemIndex(FCustomIndex);
}

void TColorBox::Command(WORD Code) {
  // Windows sends CBN_SELCHANGE for the user's choices but not for CB_SETCURSEL, so SetSelected
  // does not call OnChange.
  if (Code == CBN_SELCHANGE && OnChange) OnChange();
}

bool TColorBox::DrawItem(DRAWITEMSTRUCT& Item) {
  // An ID of -1 means there is no item to draw, as in a box with nothing selected.
  if (Item.itemID == static_cast<UINT>(-1)) return true;
  const bool Selected = (Item.itemState & ODS_SELECTED) != 0;
  TCanvas C(Item.hDC);
  const TRect R{Item.rcItem.left, Item.rcItem.top, Item.rcItem.right, Item.rcItem.bottom};
  const TColor Window = SystemColor(COLOR_WINDOW);
  // The swatch is inset by one pixel, so this fill stays visible as a border that shows the
  // selection.
  C.FillRect(R, Selected ? SystemColor(COLOR_HIGHLIGHT) : Window);
  const TRect Swatch{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
  const TColor Entry = Colors(static_cast<int>(Item.itemID));
  C.FillRect(Swatch, Entry);
  C.FrameRect(Swatch, SwatchFrameColor(Entry, Selected, Window));
  return true;
}

void TColorPanel::Create(HWND Parent, int X, int Y, int Width, int Height) {
  // The far edges are scaled as sums, so panels that share an edge in 96-dpi units still meet
  // after rounding.
  CreateWnd(Parent, {ScaleByDPI(X), ScaleByDPI(Y), ScaleByDPI(X + Width), ScaleByDPI(Y + Height)});
}

void TColorPanel::SetColor(TColor Value) {
  FColor = Value & 0xFFFFFF;
  Invalidate();
}

void TColorPanel::SetCaption(const std::string& Value) {
  FCaption = Value;
  Invalidate();
}

void TColorPanel::PaintTo(TCanvas& Target) {
  const TRect R = ClientRect();
  Target.FillRect(R, FColor);
  Target.FrameRect(R, SystemColor(COLOR_BTNSHADOW));
  // The caption in black or white, whichever reads on the colour.
  const int Light = RedOf(FColor) * 3 + GreenOf(FColor) * 6 + BlueOf(FColor);
  HGDIOBJ Old = SelectObject(Target.Handle(), ControlFont());
  Target.SetTransparentText();
  // The weights add up to 10, so Light runs from 0 to 2550 and the limit is about half. Pure green
  // gives 1530 and a black caption, pure red 765 and a white one.
  Target.SetTextColor(Light > 1280 ? clBlack : clWhite);
  // DrawText writes its rectangle back, so it gets a copy.
  TRect T = R;
  Target.DrawText(T, FCaption, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(Target.Handle(), Old);
}

LRESULT TColorPanel::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_LBUTTONDBLCLK) {
    if (OnDblClick) OnDblClick();
    return 0;
  }
  return TWinControl::WndProc(Msg, WParam, LParam);
}

bool PickColor(HWND Owner, TColor& Color) {
  // Static, so the custom colours the user mixes are offered again the next time, until the
  // program ends.
  static COLORREF Custom[16] = {};
  CHOOSECOLORW C{};
  C.lStructSize = sizeof C;
  C.hwndOwner = Owner;
  C.rgbResult = Color;
  C.lpCustColors = Custom;
  C.Flags = CC_FULLOPEN | CC_ANYCOLOR;
  static const auto Choose = SystemProc<decltype(&ChooseColorW)>(L"comdlg32.dll", "ChooseColorW");
  // On cancel or failure Color keeps the caller's value.
  if (!Choose(&C)) return false;
  Color = C.rgbResult;
  return true;
}
