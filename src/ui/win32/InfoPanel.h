#pragma once
// The usage summary panel: a window-less control that its host paints, through an off-screen image.
#include "ui/InfoPanel.h"
#include "ui/win32/Canvas.h"

class TInfoPanel : public TCustomInfoPanel {
public:
  TInfoPanel();
  // Paints the panel into R (its width is the host's layout of Width()).
  void Paint(TCanvas& Target, const TRect& R);

protected:
  int TextWidth(const std::string& Text) const override;

private:
  TDIBBitmap FBitmap, FMeasure;
};
