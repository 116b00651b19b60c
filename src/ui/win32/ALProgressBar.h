#pragma once
// The bar control: a window-less control that its host paints, through an off-screen image; the bar's
// colours are kept in a cached image made again only when size or style change.
#include "ui/ProgressBar.h"
#include "ui/win32/Canvas.h"

class TALProgressBar : public TCustomALProgressBar {
public:
  // Paints the control with its top left at (X, Y).
  void Paint(TCanvas& Target, int X, int Y);
  // A tile used in place of the colours; an empty bitmap restores them. A copy is kept.
  void SetBarBitmap(const TDIBBitmap& Tile);
  const TDIBBitmap& BarBitmap() const { return FBarBitmap; }

private:
  void BuildBarImage();
  TDIBBitmap FPaint, FBarImage, FBarBitmap;
};
