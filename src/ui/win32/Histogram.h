#pragma once
// The graph control: a window-less control that its host window paints. Everything is drawn into two
// off-screen 32-bit bitmaps, the plot and the averages strip, each copied to the target in one step,
// so the graph never flickers.
#include <windows.h>

#include "ui/CustomHistogram.h"
#include "ui/win32/Canvas.h"

class THistogram : public TCustomHistogram {
public:
  THistogram();

  // Paints the whole control into Target; Bounds gives its place and size.
  void Paint(TCanvas& Target, const TRect& Bounds);
  // Paints at the current client size and gives the plot image (the tray icon copies it).
  const TDIBBitmap& GetBitmap();
  void SetClientSize(int Width, int Height);
  int ClientWidth() const { return FClientWidth; }
  int ClientHeight() const { return FClientHeight; }

  // A picture stretched over the plot's background; a copy is kept. Empty: none.
  const TDIBBitmap& BackImage() const { return FBackImage; }
  void SetBackImage(const TDIBBitmap& Picture);

  // Height of the averages strip in the averages font.
  int AveragesHeight();

protected:
  int TextWidth(const std::string& Text) const override;

private:
  // The off-screen steps of a paint.
  TPaintLayout DrawImages();
  void DrawBackground();
  void DrawSeries(const TScaleInfo& Scale);
  void DrawGrid(const TScaleInfo& Scale);
  void DrawHistoryOffset();
  // The averages as a framed box: over the plot at its top corner, or filling the strip.
  void DrawOverlaidAverages(TDIBBitmap& Target, bool Whole);
  void DrawAverages();
  TColor AverageColor(bool Received) const;

  TDIBBitmap FGraph, FAverages, FBackImage;
  // The picture stretched to the plot image's size, made again only when a size or the picture changes.
  TDIBBitmap FScaledBack;
  bool FScaledBackStale = true;
  int FClientWidth = 0, FClientHeight = 0;
};
