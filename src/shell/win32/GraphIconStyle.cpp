/*
 * Draws small pictures of the tray icon's styles and shows them in a combo box. The box paints its
 * rows itself: for each row it renders the style into a temporary bitmap, copies that beside the
 * item's name and discards it. The colours come from the shared settings variables at the moment
 * of drawing, so a changed setting shows at the next repaint.
 */
#include "shell/win32/GraphIconStyle.h"

#include "engine/Settings.h"
#include "ui/HighDPI.h"

void PaintTrayBars(TCanvas& C, const TRect& All, const TTrayBars& B) {
  C.FrameRect(All, static_cast<TColor>(ColorDataFrame));
  for (const TRect& R : B.In) C.FillRect(R, static_cast<TColor>(ColorDataIn));
  for (const TRect& R : B.Out) C.FillRect(R, static_cast<TColor>(ColorDataOut));
}

void PaintGraphIconStyle(TDIBBitmap& Image, uint8_t Style) {
  const int Size = ScaleByDPI(16);
  Image.SetSize(Size, Size);
  TCanvas& C = Image.Canvas();
  const TRect All{0, 0, Size, Size};
  C.FillRect(All, static_cast<TColor>(ColorBack));
  if (Style == giHistogram) {
    // A few seconds of traffic: received columns, the part also sent in the colour of both.
    static const int Levels[16] = {3, 5, 8, 6, 9, 12, 10, 7, 9, 13, 11, 8, 6, 9, 7, 5};
    for (int X = 0; X < Size; ++X) {
      // X * 16 / Size maps a column to one of the 16 levels at any size. With Size 16 and X 5 the
      // level is 12, so rows 4 to 9 get the received colour and rows 10 to 15 the colour of both.
      const int In = Levels[X * 16 / Size] * Size / 16, Both = In / 2;
      C.FillRect({X, Size - In, X + 1, Size - Both}, static_cast<TColor>(ColorDataIn));
      C.FillRect({X, Size - Both, X + 1, Size}, static_cast<TColor>(ColorDataBoth));
    }
  } else {
    PaintTrayBars(C, All, TrayBarsLayout(Size, Size, Style, 3, 4, 1, 2));
  }
  // Comes after the last drawing, because plain GDI fills do not maintain an alpha channel.
  Image.SetOpaqueAlpha();
}

void TGraphIconTypeBox::Create(HWND Parent, int X, int Y, int Width) {
  CreateHandle(Parent, WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP,
               0, X, Y, Width, 150, "");
  // The measuring message came before this object was attached to the window.
  SendMessageW(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), ScaleByDPI(16));
  // Index -1 above is the closed box's own field; index 0 sets the height of the list rows, which
  // is common to them in a fixed owner-drawn box.
  SendMessageW(Handle(), CB_SETITEMHEIGHT, 0, ScaleByDPI(16));
}

bool TGraphIconTypeBox::DrawItem(DRAWITEMSTRUCT& Draw) {
  TCanvas C(Draw.hDC);
  const TRect R{Draw.rcItem.left, Draw.rcItem.top, Draw.rcItem.right, Draw.rcItem.bottom};
  const bool Selected = (Draw.itemState & ODS_SELECTED) != 0;
  C.FillRect(R, SystemColor(Selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // An item number of -1 means there is no item to draw, so the background alone is painted.
  if (Draw.itemID == static_cast<UINT>(-1)) return true;
  TDIBBitmap Picture;
  // The row number is used directly as the style, so the items must be added in the order of the
  // TGraphIconType values.
  PaintGraphIconStyle(Picture, static_cast<uint8_t>(Draw.itemID));
  C.Draw(R.Left + ScaleByDPI(2), R.Top + (R.Bottom - R.Top) / 2 - Picture.Height() / 2, Picture);
  C.SetTransparentText();
  C.SetTextColor(SystemColor(Selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  C.TextOut(R.Left + ScaleByDPI(22), R.Top + ScaleByDPI(2), Item(static_cast<int>(Draw.itemID)));
  return true;
}
