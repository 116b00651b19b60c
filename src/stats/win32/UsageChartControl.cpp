/*
 * Draws the usage chart into an off-screen bitmap and shows it in a framed window with three
 * owner-drawn buttons. Button clicks arrive as WM_COMMAND and change the chart, which reports back
 * through OnInvalidate and OnScrollButtons. Both callbacks are ignored while FUpdating is set, and
 * EndUpdate then catches up once. The window's size, less its frame, becomes the chart's client
 * size both on WM_SIZE and on painting.
 */
#include "stats/win32/UsageChartControl.h"

#include <utility>

#include "common/Exceptions.h"
#include "platform/win32/OSError.h"
#include "ui/HighDPI.h"

namespace {

const TFontSpec ChartFont{"Verdana", 8};
constexpr int ButtonSize = 17;
// These ids come back in WM_COMMAND and in the CtlID of WM_DRAWITEM.
enum : int { idModeButton = 1, idLeftButton, idRightButton };

// A triangle pointing left or right, centred in R.
void DrawArrow(TCanvas& C, const TRect& R, bool Left, TColor Color) {
  constexpr int Half = 4;
  // In a 17 pixel button MidY is 8 and X0 is 6: four columns, 6 to 9, with heights of 1, 3, 5 and
  // 7 pixels. The tip is at 6 for left and at 9 for right.
  const int MidY = (R.Top + R.Bottom) / 2, X0 = (R.Left + R.Right) / 2 - Half / 2;
  for (int I = 0; I < Half; ++I) {
    const int X = Left ? X0 + I : X0 + Half - 1 - I;
    C.FillRect({X, MidY - I, X + 1, MidY + I + 1}, Color);
  }
}

}  // namespace

// --- TUsageChart ---

int TUsageChart::TextWidth(const std::string& Text) const {
  // Measuring needs the font selected into the bitmap's canvas, hence the cast in a const method.
  // It is the font Paint uses, so measured and drawn widths agree.
  const_cast<TDIBBitmap&>(FImage).Canvas().SetFont(ChartFont);
  return FImage.Canvas().TextExtent(Text).cx;
}

void TUsageChart::DrawBar(const TRect& R, TColor Color) {
  if (R.Height() <= 0 || R.Width() <= 0) return;
  TCanvas& C = FImage.Canvas();
  C.FillRect(R, Color);
  C.FrameRect(R, clBlack);
  // A bar no more than two pixels wide or high is all frame and has no inside to shade.
  const TRect Inner{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
  if (Inner.Height() <= 0 || Inner.Width() <= 0) return;
  // Lit along the middle.
  const int Half = Inner.Width() / 2;
  const TColor Light = LightColor(Color);
  // Half is rounded down, so with an odd width the two gradients share the middle column: for 5
  // pixels, Half is 2 and they cover columns 0 to 2 and 2 to 4, leaving no gap.
  C.HorizontalGradient({Inner.Left, Inner.Top, Inner.Right - Half, Inner.Bottom}, Color, Light);
  C.HorizontalGradient({Inner.Left + Half, Inner.Top, Inner.Right, Inner.Bottom}, Light, Color);
}

void TUsageChart::Paint(TCanvas& Target, const TRect& Bounds) {
  const int W = Bounds.Width(), H = Bounds.Height();
  if (W <= 0 || H <= 0) return;
  // The size is set before Layout is asked for, so that the layout fits the area being painted.
  SetClientSize(W, H);
  FImage.SetSize(W, H);
  TCanvas& C = FImage.Canvas();
  const TRect All{0, 0, W, H};
  C.FillRect(All, SystemColor(COLOR_WINDOW));
  if (Gradient())
    C.VerticalGradient(All, GradientColor(), clWhite);
  else
    C.FillRect(All, BackColor());
  C.SetFont(ChartFont);
  // The text height is that of ChartFont, which must be selected by now. The 30 pixels are for 96
  // DPI and grow with the screen: 45 at 144 DPI.
  const TUsageChartLayout L = Layout(C.TextExtent("W").cy, MulDivRound(30, ScreenPixelsPerInch(), 96));
  if (!L.Empty) {
    C.SetPen(TextColor(), 2);
    C.MoveTo(L.AxisX, L.PlotTop);
    C.LineTo(L.AxisX, L.PlotBottom);
    C.SetTransparentText();
    C.SetTextColor(TextColor());
    // Grid lines come before the columns, so the bars cover them.
    for (const TUsageChartGridLine& G : L.GridLines) {
      FImage.DottedLine(L.AxisX, G.Y, W, G.Y, GridColor());
      C.TextOut(G.LabelX, G.LabelY, G.Label);
    }
    C.SetPen(TextColor(), 2);
    C.MoveTo(L.AxisX, L.PlotBottom);
    C.LineTo(W, L.PlotBottom);
    for (const TUsageChartColumn& Col : L.Columns) {
      DrawBar(Col.Received, ReceivedColor());
      DrawBar(Col.Sent, SentColor());
      // A negative CentreLineX means the column has no centre line.
      if (Col.CentreLineX >= 0) FImage.DottedLine(Col.CentreLineX, L.PlotTop, Col.CentreLineX, L.PlotBottom, GridColor());
      TRect Caption = Col.CaptionRect;
      C.DrawText(Caption, Point(Col.Index).Caption, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    }
  }
  Target.Draw(Bounds.Left, Bounds.Top, FImage);
  // The page size depends on the label width just measured.
  UpdateScrollButtons();
}

// --- TUsageChartControl ---

TUsageChartControl::~TUsageChartControl() {
  // The buttons go with the window; the glyphs are ours.
  if (FStackedGlyph) DeleteObject(FStackedGlyph);
  // LoadImageW was called without LR_SHARED, so the bitmaps belong to this object. A handle is
  // null if Create never ran or the bitmap didn't load.
  if (FRegularGlyph) DeleteObject(FRegularGlyph);
}

void TUsageChartControl::Create(HWND Parent, const TRect& Bounds) {
  const HINSTANCE Instance = GetModuleHandleW(nullptr);
  // A bitmap that fails to load raises no error here; DrawButton then leaves the mode button
  // without a glyph.
  FStackedGlyph = static_cast<HBITMAP>(LoadImageW(Instance, L"CHART_STACKED", IMAGE_BITMAP, 0, 0, 0));
  FRegularGlyph = static_cast<HBITMAP>(LoadImageW(Instance, L"CHART_REGULAR", IMAGE_BITMAP, 0, 0, 0));
  CreateWnd(Parent, Bounds);
  auto MakeButton = [&](int Id) {
    HWND B = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, ButtonSize, ButtonSize,
                             Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)), Instance, nullptr);
    if (!B) RaiseLastOSError();
    return B;
  };
  FModeButton = MakeButton(idModeButton);
  FLeftButton = MakeButton(idLeftButton);
  FRightButton = MakeButton(idRightButton);
  // The callbacks are in place before the placeholder points are added below.
  FChart.OnInvalidate = [this] {
    if (!FUpdating) Invalidate();
  };
  FChart.OnScrollButtons = [this](bool Left, bool Right) {
    if (FUpdating) return;
    // Each change goes to the window server: only a new state is sent.
    for (const auto& [Button, Enabled] : {std::pair{FLeftButton, Left}, std::pair{FRightButton, Right}})
      if (!IsWindowEnabled(Button) != !Enabled) EnableWindow(Button, Enabled);
  };
  // The buttons did not exist for any WM_SIZE sent during CreateWnd, so they are placed here.
  AdjustClientRect();
  FChart.AddPlaceholderPoints();
}

void TUsageChartControl::EndUpdate() {
  // Cleared first, or the OnScrollButtons callback would return without touching the buttons. It
  // is a plain flag, so updates don't nest: the first EndUpdate ends them all.
  FUpdating = false;
  FChart.UpdateScrollButtons();
  Invalidate();
}

TRect TUsageChartControl::AdjustClientRect() {
  TRect R = ClientRect();
  R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};  // inside the frame
  // In a window 300 wide R.Right is 299, which puts the buttons at 239, 259 and 279, each 17 wide
  // with 3 pixels between them.
  SetWindowPos(FModeButton, HWND_TOP, R.Right - 60, 2, ButtonSize, ButtonSize, SWP_NOACTIVATE);
  SetWindowPos(FLeftButton, HWND_TOP, R.Right - 40, 2, ButtonSize, ButtonSize, SWP_NOACTIVATE);
  SetWindowPos(FRightButton, HWND_TOP, R.Right - 20, 2, ButtonSize, ButtonSize, SWP_NOACTIVATE);
  FChart.SetClientSize(R.Width(), R.Height());
  return R;
}

void TUsageChartControl::SetMode(uint8_t Mode) {
  Assert(Mode <= cmRegular, "UsageChart", 703);
  // The glyph shows the mode in force.
  InvalidateRect(FModeButton, nullptr, FALSE);
  // InvalidateRect only marks the button; it is drawn at a later paint, when this mode is already
  // set.
  FChart.SetMode(Mode);
}

void TUsageChartControl::ToggleMode() {
  Assert(FChart.Mode() <= cmRegular, "UsageChart", 683);
  SetMode(FChart.Mode() == cmStacked ? cmRegular : cmStacked);
}

void TUsageChartControl::PaintTo(TCanvas& Target) {
  const TRect Client = ClientRect();
  Target.FrameRect(Client, SystemColor(COLOR_BTNSHADOW));
  // The same one pixel inset as in AdjustClientRect, so painting and resizing give the chart the
  // same size.
  FChart.Paint(Target, {Client.Left + 1, Client.Top + 1, Client.Right - 1, Client.Bottom - 1});
}

void TUsageChartControl::DrawButton(const DRAWITEMSTRUCT& Item) {
  TCanvas C(Item.hDC);
  const TRect R{Item.rcItem.left, Item.rcItem.top, Item.rcItem.right, Item.rcItem.bottom};
  C.FillRect(R, SystemColor(COLOR_BTNFACE));
  if (Item.itemState & ODS_SELECTED) C.FrameRect(R, SystemColor(COLOR_BTNSHADOW));
  const bool Disabled = Item.itemState & ODS_DISABLED;
  const TColor Ink = Disabled ? SystemColor(COLOR_GRAYTEXT) : SystemColor(COLOR_BTNTEXT);
  if (Item.CtlID == idModeButton) {
    HBITMAP Glyph = FChart.Mode() == cmStacked ? FStackedGlyph : FRegularGlyph;
    if (!Glyph) return;
    HDC Source = CreateCompatibleDC(Item.hDC);
    HGDIOBJ Old = SelectObject(Source, Glyph);
    // Centres a 12 by 12 glyph: in a 17 pixel button it starts 2 pixels in.
    BitBlt(Item.hDC, R.Left + (R.Width() - 12) / 2, R.Top + (R.Height() - 12) / 2, 12, 12, Source, 0, 0, SRCCOPY);
    // The glyph must leave the DC before the DC goes, as a bitmap still selected into one can't be
    // deleted later.
    SelectObject(Source, Old);
    DeleteDC(Source);
  } else {
    DrawArrow(C, R, Item.CtlID == idLeftButton, Ink);
  }
}

LRESULT TUsageChartControl::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_SIZE:
      AdjustClientRect();
      Invalidate();
      return 0;
    case WM_COMMAND:
      if (HIWORD(WParam) == BN_CLICKED) {
        switch (LOWORD(WParam)) {
          case idModeButton:
            ToggleMode();
            break;
          case idLeftButton:
            FChart.ScrollLeft();
            break;
          case idRightButton:
            FChart.ScrollRight();
            break;
        }
      }
      return 0;
    case WM_DRAWITEM:
      DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(LParam));
      // TRUE tells Windows that the button has been drawn.
      return TRUE;
  }
  return TWinControl::WndProc(Msg, WParam, LParam);
}
