#pragma once
// The percentage bar of the quota window: a framed bar with the percentage in its middle, dark on the
// background and light on the bar, and a thin band at the bottom for the part of the period passed.
#include <windows.h>

#include "stats/GaugeValues.h"
#include "ui/win32/Canvas.h"
#include "ui/win32/Control.h"

// An off-screen bitmap made to another one's size.
class TBltBitmap : public TDIBBitmap {
public:
  // Template's size, filled with the window-frame colour.
  void MakeLike(const TDIBBitmap& Template);
};

class TGauge : public TWinControl {
public:
  // Made 100 x 100 until placed.
  void Create(HWND Parent);

  int32_t MinValue() const { return FValues.MinValue(); }
  int32_t MaxValue() const { return FValues.MaxValue(); }
  int32_t Progress() const { return FValues.Progress(); }
  int Percent() const { return FValues.Percent(); }
  void SetMinValue(int32_t Value);
  void SetMaxValue(int32_t Value);
  void SetProgress(int32_t Value);

  bool ShowText() const { return FShowText; }
  void SetShowText(bool Value);
  TColor ForeColor() const { return FForeColor; }
  void SetForeColor(TColor Value);
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor Value);
  int PeriodPercent() const { return FPeriodPercent; }
  void SetPeriodPercent(int Value);
  TColor PeriodColor() const { return FPeriodColor; }
  void SetPeriodColor(TColor Value);
  // Moves the bar only when it is somewhere else (it is placed while its parent paints).
  void Place(const RECT& Bounds);
  void SetVisible(bool Value);
  bool Visible() const;

  void PaintTo(TCanvas& Target) override;

protected:
  const wchar_t* WindowClassName() const override { return L"TGauge"; }

private:
  void Repaint() {
    if (Handle()) Invalidate();
  }
  TGaugeValues FValues;
  bool FShowText = true;
  TColor FForeColor = 0x000000, FBackColor = 0xFFFFFF, FPeriodColor = 0x000000;
  int FPeriodPercent = 0;
  TDIBBitmap FImage;
  TBltBitmap FOverlay, FTextOverlay;
};
