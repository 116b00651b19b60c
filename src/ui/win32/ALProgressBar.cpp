/*
 * Draws a progress bar in off-screen images, then copies the result to the host's canvas. The
 * cached bar image shows the bar as if completely full, made from tiles, one colour or gradient
 * lines. Each paint copies that image and covers the unfilled part, then puts the border and the
 * text on top.
 */
#include "ui/win32/ALProgressBar.h"

void TALProgressBar::SetBarBitmap(const TDIBBitmap& Tile) {
  FBarBitmap.Assign(Tile);
  SetBarColorStyle(BarColorStyle());  // asks for a new bar image and a repaint
}

void TALProgressBar::BuildBarImage() {
  const int W = Width(), H = Height();
  FBarImage.SetSize(W, H);
  TCanvas& C = FBarImage.Canvas();
  if (!FBarBitmap.Empty()) {
    // The extra row and column fill the remainder: height 20 with tiles of 8 takes rows 0 to 2,
    // the last one clipped.
    for (int Row = 0; Row <= H / FBarBitmap.Height(); ++Row)
      for (int Col = 0; Col <= W / FBarBitmap.Width(); ++Col)
        C.Draw(Col * FBarBitmap.Width(), Row * FBarBitmap.Height(), FBarBitmap);
  } else if (BarColorStyle() == cs1Color) {
    C.FillRect({0, 0, W, H}, BarColor1());
  } else {
    const bool Horizontal = Direction() == pdLeftToRight || Direction() == pdRightToLeft;
    const int Length = Horizontal ? W : H;
    const TColor C1 = ColorToRGB(BarColor1()), C2 = ColorToRGB(BarColor2()), C3 = ColorToRGB(BarColor3());
    for (const auto& Part : GradientParts(Direction(), BarColorStyle(), C1, C2, C3, Length))
      for (int I = 1; I <= Part.Length; ++I) {
        const int P = Part.Start + I - 1;
        const TColor Line = GradientLineColor(Part.From, Part.To, I, Part.Length);
        C.FillRect(Horizontal ? TRect{P, 0, P + 1, H} : TRect{0, P, W, P + 1}, Line);
      }
  }
  BarImageBuilt();
}

void TALProgressBar::Paint(TCanvas& Target, int X, int Y) {
  const int W = Width(), H = Height();
  if (W <= 0 || H <= 0) return;
  FPaint.SetSize(W, H);
  TCanvas& C = FPaint.Canvas();
  if (BarImageStale() || FBarImage.Width() != W || FBarImage.Height() != H) BuildBarImage();
  C.Draw(0, 0, FBarImage);
  C.FillRect(UnfilledRect(), Transparent() ? clTransparentKey : BackgroundColor());
  if (ShowBorder()) {
    C.FillRect({0, 0, W, 1}, BorderColor1());
    C.FillRect({0, 0, 1, H}, BorderColor1());
    C.FillRect({0, H - 1, W, H}, BorderColor2());
    C.FillRect({W - 1, 0, W, H}, BorderColor2());
  }
  if (const std::string Text = PosText(); !Text.empty()) {
    C.SetFont(Font());
    C.SetTransparentText();
    const SIZE S = C.TextExtent(Text);
    C.TextOut(W / 2 - S.cx / 2, H / 2 - S.cy / 2, Text);
  }
  // Pixels in the key colour are left out of the copy, so the host's own background shows through
  // there.
  if (Transparent())
    GdiTransparentBlt(Target.Handle(), X, Y, W, H, FPaint.DC(), 0, 0, W, H, clTransparentKey);
  else
    Target.Draw(X, Y, FPaint);
}
