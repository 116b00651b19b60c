#pragma once
// The pictures of the tray icon's styles: the bars of the icon itself, and the settings window's
// style box, whose items show a small picture of each style beside its name.
#include "shell/GraphHelpers.h"
#include "ui/win32/Canvas.h"
#include "ui/win32/Controls.h"

// The frame and the lit segments of B on an icon-sized canvas.
void PaintTrayBars(TCanvas& C, const TRect& All, const TTrayBars& B);
// Image becomes a picture of Style (TGraphIconType), 16 pixels at 96 dpi, in the settings' graph colours.
void PaintGraphIconStyle(TDIBBitmap& Image, uint8_t Style);

class TGraphIconTypeBox : public TComboBox {
public:
  void Create(HWND Parent, int X, int Y, int Width);
  bool DrawItem(DRAWITEMSTRUCT& Item) override;
};
