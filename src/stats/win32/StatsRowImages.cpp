/*
 * Draws the two row icons at the current DPI and packs them into a masked image list, the plain
 * row first and the total second.
 */
#include "stats/win32/StatsRowImages.h"

#include <algorithm>

#include "ui/HighDPI.h"

namespace {

// A glyph drawn on a white ground, white as the mask colour: a dot for a row, a sum sign for a total.
HBITMAP Glyph(int Size, bool Total) {
  HDC Screen = GetDC(nullptr);
  HDC DC = CreateCompatibleDC(Screen);
  // The bitmap is made for the screen, because a fresh memory DC holds a monochrome one and would
  // give no colours.
  HBITMAP B = CreateCompatibleBitmap(Screen, Size, Size);
  ReleaseDC(nullptr, Screen);
  HGDIOBJ Old = SelectObject(DC, B);
  RECT R{0, 0, Size, Size};
  FillRect(DC, &R, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HBRUSH Fill = CreateSolidBrush(Total ? RGB(0x40, 0x40, 0x40) : RGB(0x30, 0x70, 0xC0));
  if (Total) {
    // A capital sigma from five strokes.
    const int M = Size / 5, W = Size - 2 * M;
    // At size 16, M is 3 and W is 10: the bars span x 3 to 13, at y 3 to 5 and 11 to 13.
    const RECT Bars[] = {{M, M, M + W, M + 2}, {M, Size - M - 2, M + W, Size - M}};
    for (const RECT& Bar : Bars) FillRect(DC, &Bar, Fill);
    HPEN Pen = CreatePen(PS_SOLID, std::max(1, Size / 8), RGB(0x40, 0x40, 0x40));
    HGDIOBJ OldPen = SelectObject(DC, Pen);
    MoveToEx(DC, M, M + 1, nullptr);
    LineTo(DC, Size / 2, Size / 2);
    LineTo(DC, M, Size - M - 1);
    SelectObject(DC, OldPen);
    DeleteObject(Pen);
  } else {
    const int M = Size / 4;
    HGDIOBJ OldBrush = SelectObject(DC, Fill);
    HGDIOBJ OldPen = SelectObject(DC, GetStockObject(NULL_PEN));
    Ellipse(DC, M, M, Size - M + 1, Size - M + 1);
    SelectObject(DC, OldPen);
    SelectObject(DC, OldBrush);
  }
  DeleteObject(Fill);
  // The bitmap must be out of the DC before the image list can use it.
  SelectObject(DC, Old);
  DeleteDC(DC);
  return B;
}

}  // namespace

HIMAGELIST MakeStatsRowImages() {
  const int Size = ScaleByDPI(16);
  HIMAGELIST L = ImageList_Create(Size, Size, ILC_COLOR32 | ILC_MASK, 2, 0);
  for (bool Total : {false, true}) {
    HBITMAP B = Glyph(Size, Total);
    ImageList_AddMasked(L, B, RGB(255, 255, 255));
    // The image list has copied the picture, so this bitmap is ours to delete.
    DeleteObject(B);
  }
  return L;
}
