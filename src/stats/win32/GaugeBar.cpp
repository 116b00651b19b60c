/*
 * Draws a percentage bar by composing it off screen and copying the finished picture to the
 * target. Setters ask for a repaint only when a value really changes, and painting takes the
 * percentage from the shared gauge values. The bar and its text are separate layers combined by
 * exclusive or, which makes the text contrast with whatever lies under it.
 */
#include "stats/win32/GaugeBar.h"

#include "common/Format.h"
#include "common/win32/Wide.h"
#include "ui/win32/Controls.h"

void TBltBitmap::MakeLike(const TDIBBitmap& Template) {
  SetSize(Template.Width(), Template.Height());
  Canvas().FillRect({0, 0, Width(), Height()}, SystemColor(COLOR_WINDOWFRAME));
}

void TGauge::Create(HWND Parent) { CreateWnd(Parent, {0, 0, 100, 100}); }

void TGauge::SetMinValue(int32_t Value) {
  if (FValues.SetMinValue(Value)) Repaint();
}
void TGauge::SetMaxValue(int32_t Value) {
  if (FValues.SetMaxValue(Value)) Repaint();
}
void TGauge::SetProgress(int32_t Value) {
  if (FValues.SetProgress(Value)) Repaint();
}

// Stores the value and tells whether it differed, so repeating a setting causes no repaint.
template <class T> static bool Change(T& Field, T Value) {
  if (Field == Value) return false;
  Field = Value;
  return true;
}
void TGauge::SetShowText(bool Value) {
  if (Change(FShowText, Value)) Repaint();
}
void TGauge::SetForeColor(TColor Value) {
  if (Change(FForeColor, Value)) Repaint();
}
void TGauge::SetBackColor(TColor Value) {
  if (Change(FBackColor, Value)) Repaint();
}
void TGauge::SetPeriodPercent(int Value) {
  if (Change(FPeriodPercent, Value)) Repaint();
}
void TGauge::SetPeriodColor(TColor Value) {
  if (Change(FPeriodColor, Value)) Repaint();
}

// Converts the window's screen rectangle to the parent's client coordinates, the system R is given
// in. The early return matters: moving a child during the parent's painting could invalidate the
// parent again and again.
void TGauge::Place(const RECT& R) {
  RECT Current{};
  GetWindowRect(Handle(), &Current);
  MapWindowPoints(nullptr, GetParent(Handle()), reinterpret_cast<POINT*>(&Current), 2);
  if (EqualRect(&Current, &R)) return;
  SetWindowPos(Handle(), nullptr, R.left, R.top, R.right - R.left, R.bottom - R.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void TGauge::SetVisible(bool Value) { ShowWindow(Handle(), Value ? SW_SHOWNA : SW_HIDE); }
bool TGauge::Visible() const { return IsWindowVisible(Handle()) != FALSE; }

void TGauge::PaintTo(TCanvas& Target) {
  const TRect Client = ClientRect();
  FImage.SetSize(Client.Width(), Client.Height());
  FImage.Canvas().FillRect({0, 0, FImage.Width(), FImage.Height()}, 0x000000);
  // The paint area leaves the black ring around it as the frame.
  const TRect Area{1, 1, Client.Width() - 1, Client.Height() - 1};
  // With a client width of 100, Area runs from 1 to 99 and W is 99. A width of 99 used as a right
  // edge thus ends exactly at Area.Right; H works likewise.
  const int W = Area.Right - Area.Left + 1, H = Area.Bottom - Area.Top + 1;
  const int Percent = FValues.Percent();
  const TGaugeWidths Widths = GaugeWidths(W, Percent, FPeriodPercent);

  FOverlay.MakeLike(FImage);
  FOverlay.Canvas().FillRect({0, 0, FOverlay.Width(), FOverlay.Height()}, 0x000000);
  FOverlay.Canvas().FillRect(Area, FBackColor);
  // The right edges are the widths themselves, as the bar has always been drawn.
  if (Widths.Bar > 0) FOverlay.Canvas().FillRect({Area.Left, Area.Top, Widths.Bar, H}, FForeColor);
  // Three pixel rows just above the bottom frame, painted after the bar and so on top of it.
  if (Widths.Band > 0) FOverlay.Canvas().FillRect({Area.Left, H - 3, Widths.Band, H}, FPeriodColor);
  // Exclusive or with an all-black image is a plain copy.
  BitBlt(FImage.DC(), 0, 0, FImage.Width(), FImage.Height(), FOverlay.DC(), 0, 0, SRCINVERT);

  if (FShowText) {
    FTextOverlay.MakeLike(FImage);
    const HDC DC = FTextOverlay.DC();
    FTextOverlay.Canvas().FillRect({0, 0, FTextOverlay.Width(), FTextOverlay.Height()}, 0x000000);
    const std::wstring Text = ToWide(Format("%d%%", Percent));
    const HGDIOBJ OldFont = SelectObject(DC, ControlFont());
    SIZE Size{};
    GetTextExtentPoint32W(DC, Text.c_str(), static_cast<int>(Text.size()), &Size);
    SetBkMode(DC, TRANSPARENT);
    ::SetTextColor(DC, RGB(255, 255, 255));
    const RECT Clip = ToRECT(Area);
    ExtTextOutW(DC, (Area.Right - Area.Left + 1 - Size.cx) / 2, (Area.Bottom - Area.Top + 1 - Size.cy) / 2,
                ETO_CLIPPED, &Clip, Text.c_str(), static_cast<UINT>(Text.size()), nullptr);
    SelectObject(DC, OldFont);
    GdiFlush();
    // White text inverts what it covers: 0xFFFFFF becomes 0x000000, and 0x00AFFF becomes 0xFF5000.
    // Black pixels of the layer change nothing.
    BitBlt(FImage.DC(), 0, 0, FImage.Width(), FImage.Height(), DC, 0, 0, SRCINVERT);
  }
  // GDI may batch calls; flushing completes them before the bitmap is read.
  GdiFlush();
  Target.Draw(0, 0, FImage);
}
