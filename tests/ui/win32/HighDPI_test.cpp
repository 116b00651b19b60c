/*
 * Checks image list scaling by its visible result: a list of two opaque red 16 x 16 images is
 * scaled for a given dpi, then image 0 is drawn over blue, so that covered pixels read red and
 * transparent ones blue. The last test holds MulDivRound against the system's MulDiv.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "ui/HighDPI.h"
#include "ui/win32/HighDPI.h"

namespace {

// Draws image 0 of List onto a blue 32-bit canvas and returns the pixel at (X, Y) as 0x00RRGGBB.
uint32_t PixelOf(HIMAGELIST List, int X, int Y) {
  int W, H;
  ImageList_GetIconSize(List, &W, &H);
  BITMAPINFO BI{};
  BI.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  BI.bmiHeader.biWidth = W;
  // A negative height makes the bitmap top-down, so that row Y starts at Bits[Y * W].
  BI.bmiHeader.biHeight = -H;
  BI.bmiHeader.biPlanes = 1;
  BI.bmiHeader.biBitCount = 32;
  BI.bmiHeader.biCompression = BI_RGB;
  void* Bits = nullptr;
  HDC DC = CreateCompatibleDC(nullptr);
  HBITMAP B = CreateDIBSection(DC, &BI, DIB_RGB_COLORS, &Bits, nullptr, 0);
  HGDIOBJ Old = SelectObject(DC, B);
  HBRUSH Blue = CreateSolidBrush(RGB(0, 0, 255));
  const RECT R{0, 0, W, H};
  FillRect(DC, &R, Blue);
  ImageList_Draw(List, 0, DC, 0, 0, ILD_NORMAL);
  // GDI may batch drawing calls; they have to be finished before the bitmap's memory is read
  // directly.
  GdiFlush();
  const uint32_t P = static_cast<uint32_t*>(Bits)[Y * W + X] & 0xFFFFFF;
  SelectObject(DC, Old);
  DeleteObject(Blue);
  DeleteObject(B);
  DeleteDC(DC);
  return P;
}

HIMAGELIST RedSquares() {
  HIMAGELIST L = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
  HDC Screen = GetDC(nullptr);
  HBITMAP Colour = CreateCompatibleBitmap(Screen, 16, 16);
  HBITMAP Mask = CreateBitmap(16, 16, 1, 1, nullptr);
  HDC DC = CreateCompatibleDC(Screen);
  const RECT R{0, 0, 16, 16};
  HGDIOBJ Old = SelectObject(DC, Colour);
  HBRUSH Red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(DC, &R, Red);
  // Selecting the mask also releases Colour from the DC. Both bitmaps must be out of it before
  // ImageList_Add uses them.
  SelectObject(DC, Mask);
  FillRect(DC, &R, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));  // every pixel opaque
  SelectObject(DC, Old);
  ImageList_Add(L, Colour, Mask);
  ImageList_Add(L, Colour, Mask);
  DeleteObject(Red);
  DeleteDC(DC);
  DeleteObject(Mask);
  DeleteObject(Colour);
  ReleaseDC(nullptr, Screen);
  return L;
}

}  // namespace

TEST(HighDPIWin32, ImageListsAreCentredNotStretchedAt144) {
  HIMAGELIST L = RedSquares();
  ScaleImageListForDPIAt(L, 144);
  int W, H;
  ASSERT_TRUE(ImageList_GetIconSize(L, &W, &H));
  EXPECT_EQ(W, 24);
  EXPECT_EQ(H, 24);
  EXPECT_EQ(ImageList_GetImageCount(L), 2);
  // 24 - 16 leaves 8 pixels, 4 on each side, so the red covers 4 to 19 in both directions.
  EXPECT_EQ(PixelOf(L, 4, 4), 0xFF0000u);
  EXPECT_EQ(PixelOf(L, 19, 19), 0xFF0000u);
  EXPECT_EQ(PixelOf(L, 3, 3), 0x0000FFu);   // the new border is transparent
  EXPECT_EQ(PixelOf(L, 20, 12), 0x0000FFu);
  ImageList_Destroy(L);
}

TEST(HighDPIWin32, NothingChangesAt96) {
  HIMAGELIST L = RedSquares();
  const HIMAGELIST Before = L;
  ScaleImageListForDPIAt(L, 96);
  EXPECT_EQ(L, Before);
  ImageList_Destroy(L);
}

TEST(HighDPIWin32, MulDivRoundMatchesTheSystem) {
  // The small odd numbers over 2 give exact halves, where the rounding direction shows: 5 * 1 / 2
  // is 2.5 and gives 3, -5 * 1 / 2 gives -3.
  for (int N : {-7, -5, -1, 0, 1, 5, 7, 16, 290, 1000000})
    for (int Num : {-3, 1, 3, 120, 144})
      for (int Den : {2, 3, 4, 96}) EXPECT_EQ(MulDivRound(N, Num, Den), MulDiv(N, Num, Den)) << N << " " << Num << " " << Den;
}
