#pragma once
// The usage chart on screen: TUsageChart paints the chart model into an off-screen bitmap, and
// TUsageChartControl is the framed child window that shows it, with the mode and scroll buttons in
// its top right corner.
#include <windows.h>

#include "stats/UsageChart.h"
#include "ui/win32/Canvas.h"
#include "ui/win32/Control.h"

class TUsageChart : public TCustomUsageChart {
public:
  // Paints the whole chart into Target at Bounds, whose size becomes the client size.
  void Paint(TCanvas& Target, const TRect& Bounds);
  // The picture of the last paint.
  const TDIBBitmap& Image() const { return FImage; }

protected:
  int TextWidth(const std::string& Text) const override;

private:
  void DrawBar(const TRect& R, TColor Color);
  TDIBBitmap FImage;
};

class TUsageChartControl : public TWinControl {
public:
  TUsageChartControl() = default;
  ~TUsageChartControl() override;

  // Makes the window, its buttons and glyphs, and fills the chart with placeholder points.
  void Create(HWND Parent, const TRect& Bounds);
  TUsageChart& Chart() { return FChart; }
  // Between the two, the chart's changes (years of points added one by one) neither repaint nor
  // touch the buttons; EndUpdate does both once.
  void BeginUpdate() { FUpdating = true; }
  void EndUpdate();
  uint8_t GetMode() const { return FChart.Mode(); }
  void SetMode(uint8_t Mode);
  // What WM_PAINT draws: the frame and the chart.
  void PaintTo(TCanvas& Target) override;
  HWND ModeButton() const { return FModeButton; }
  HWND LeftButton() const { return FLeftButton; }
  HWND RightButton() const { return FRightButton; }

protected:
  const wchar_t* WindowClassName() const override { return L"TUsageChartControl"; }
  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
  // The chart's place inside the frame; the buttons sit at its top right.
  TRect AdjustClientRect();
  void ToggleMode();
  void DrawButton(const DRAWITEMSTRUCT& Item);

  TUsageChart FChart;
  HBITMAP FStackedGlyph = nullptr, FRegularGlyph = nullptr;
  HWND FModeButton = nullptr, FLeftButton = nullptr, FRightButton = nullptr;
  bool FUpdating = false;
};
