/*
 * Reads the screen's resolution and rebuilds image lists with cells sized for it. Each image is
 * drawn unscaled into a colour bitmap and a mask bitmap, and the pair is added to a new list. The
 * old list serves as the source until the last image is copied, then it is destroyed and replaced.
 */
#include "ui/win32/HighDPI.h"

#include "platform/win32/OSError.h"
#include "ui/HighDPI.h"

int SystemPixelsPerInch() {
  HDC DC = GetDC(nullptr);
  // Falls back to 96 without a DC or with a useless reading, so the result is always positive.
  const int R = DC ? GetDeviceCaps(DC, LOGPIXELSY) : 96;
  if (DC) ReleaseDC(nullptr, DC);
  return R > 0 ? R : 96;
}

namespace {

// One memory DC with a bitmap selected, restored and freed at the end of the scope.
class TBitmapCanvas {
public:
  TBitmapCanvas(HDC Screen, HBITMAP Bitmap) : FDC(CreateCompatibleDC(Screen)), FOld(SelectObject(FDC, Bitmap)) {}
  ~TBitmapCanvas() {
    SelectObject(FDC, FOld);
    DeleteDC(FDC);
  }
  HDC DC() const { return FDC; }

private:
  // Must stay declared before FOld, whose initialiser already uses FDC.
  HDC FDC;
  HGDIOBJ FOld;
};

}  // namespace

void ScaleImageListForDPI(HIMAGELIST& List) { ScaleImageListForDPIAt(List, ScreenPixelsPerInch()); }

void ScaleImageListForDPIAt(HIMAGELIST& List, int PixelsPerInch) {
  if (PixelsPerInch == 96 || !List) return;
  int OldW, OldH;
  if (!ImageList_GetIconSize(List, &OldW, &OldH)) return;
  const int NewW = ScaleByDPIAt(OldW, PixelsPerInch), NewH = ScaleByDPIAt(OldH, PixelsPerInch);
  // At 144 pixels per inch a 16-pixel image gets a 24-pixel cell and an offset of (24 - 16) / 2 =
  // 4.
  const TImageOffset Off = CentredImageOffset(OldW, OldH, NewW, NewH);
  HIMAGELIST New = ImageList_Create(NewW, NewH, ILC_COLOR32 | ILC_MASK, ImageList_GetImageCount(List), 4);
  // Raised before anything else is allocated, with List untouched.
  if (!New) RaiseLastOSError();
  HDC Screen = GetDC(nullptr);
  HBITMAP Colour = CreateCompatibleBitmap(Screen, NewW, NewH);
  HBITMAP Mask = CreateBitmap(NewW, NewH, 1, 1, nullptr);
  const RECT Cell{0, 0, NewW, NewH};
  const int Count = ImageList_GetImageCount(List);
  for (int I = 0; I < Count; ++I) {
    {
      // The inner scope takes the bitmap out of its DC before ImageList_Add, which cannot use a
      // bitmap that is still selected.
      TBitmapCanvas C(Screen, Colour);
      FillRect(C.DC(), &Cell, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      ImageList_Draw(List, I, C.DC(), Off.X, Off.Y, ILD_NORMAL);
    }
    {
      TBitmapCanvas C(Screen, Mask);
      // White in a mask means transparent, so the margin around the centred image does not show.
      FillRect(C.DC(), &Cell, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      ImageList_Draw(List, I, C.DC(), Off.X, Off.Y, ILD_MASK);
    }
    ImageList_Add(New, Colour, Mask);  // copies both bitmaps
  }
  DeleteObject(Mask);
  DeleteObject(Colour);
  ReleaseDC(nullptr, Screen);
  ImageList_Destroy(List);
  List = New;
}
