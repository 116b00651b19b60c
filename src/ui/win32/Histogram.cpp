/*
 * Draws the graph control in two stages: DrawImages renders the plot into FGraph and the averages
 * strip into FAverages, then Paint copies them onto the host's canvas. GetBitmap runs the first
 * stage alone, at the size last set. The scale is computed once per drawing and feeds both series
 * and grid, so the two agree. Within the plot each step paints over the one before, hence the
 * order background, series, grid, offset text, averages.
 */
#include "ui/win32/Histogram.h"

#include <algorithm>

#include "ui/HighDPI.h"

namespace {

// The plot image's own font, for grid and tick labels.
const TFontSpec GraphFont{};

// Restores a DC's clipping and modes at the end of a scope.
class TSavedDC {
public:
  // SaveDC's return value names this one saved state, so the restore also drops states saved later
  // on the same DC and left there.
  explicit TSavedDC(HDC DC) : FDC(DC), FSaved(SaveDC(DC)) {}
  ~TSavedDC() { RestoreDC(FDC, FSaved); }

private:
  HDC FDC;
  int FSaved;
};

}  // namespace

THistogram::THistogram() {
  // The font goes in before measuring: FTextHeight and TextWidth must match the labels DrawGrid
  // later draws on this same canvas.
  FGraph.Canvas().SetFont(GraphFont);
  FTextHeight = FGraph.Canvas().TextExtent("W").cy;
}

int THistogram::TextWidth(const std::string& Text) const { return FGraph.Canvas().TextExtent(Text).cx; }

void THistogram::SetClientSize(int Width, int Height) {
  FClientWidth = std::max(0, Width);
  FClientHeight = std::max(0, Height);
}

void THistogram::SetBackImage(const TDIBBitmap& Picture) {
  FBackImage.Assign(Picture);
  // A new picture can have the old one's size, which the size test in DrawBackground would not
  // notice.
  FScaledBackStale = true;
  Invalidate();
}

// Leaves Font() selected on the strip's canvas. DT_CALCRECT measures the two lines without drawing
// them. At 96 dpi, text 13 pixels high gives 13 + 5 = 18 for one row and 31 for two.
int THistogram::AveragesHeight() {
  TCanvas& C = FAverages.Canvas();
  C.SetFont(Font());
  int H = C.TextExtent("W").cy;
  if (TwoRowAverages()) {
    TRect R{0, 0, 1000, 0};
    H = C.DrawText(R, "W\nW", DT_CALCRECT | DT_NOPREFIX);
  }
  return H + ScaleByDPI(5);
}

TPaintLayout THistogram::DrawImages() {
  const TPaintLayout L = PaintLayout(FClientHeight, AveragesHeight());
  if (L.DrawGraph) {
    FGraph.SetSize(FClientWidth, L.GraphHeight);
    // The inherited class needs the plot's size before ComputeScale, which takes none as an
    // argument.
    SetGraphSize(FClientWidth, L.GraphHeight);
    DrawBackground();
    const TScaleInfo Scale = ComputeScale();
    DrawSeries(Scale);
    if (EnableGrid()) DrawGrid(Scale);
    if (EnableDrawOffset()) DrawHistoryOffset();
    if (EnableAverages() && Overlaid()) DrawOverlaidAverages(FGraph, false);
    // GDI drawing leaves alpha bytes at zero, so they are set after the last drawing step; text
    // drawn later would turn transparent again.
    if (UseAlpha()) FGraph.SetOpaqueAlpha();
  }
  if (L.DrawStrip) {
    FAverages.SetSize(FClientWidth, L.StripHeight);
    if (Overlaid()) DrawOverlaidAverages(FAverages, true);
    else DrawAverages();
    if (UseAlpha()) FAverages.SetOpaqueAlpha();
  }
  return L;
}

void THistogram::Paint(TCanvas& Target, const TRect& Bounds) {
  SetClientSize(Bounds.Width(), Bounds.Height());
  const TPaintLayout L = DrawImages();
  TSavedDC Saved(Target.Handle());
  IntersectClipRect(Target.Handle(), Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Bottom);
  // Nothing else covers a numeric graph without averages; the control is opaque.
  if (!L.DrawGraph && !L.DrawStrip) Target.FillRect(Bounds, BackColor());
  if (L.DrawGraph) Target.Draw(Bounds.Left, Bounds.Top, FGraph);
  if (L.DrawStrip) Target.Draw(Bounds.Left, Bounds.Top + L.StripTop, FAverages);
  if (OuterFrame()) Target.FrameRect(Bounds, FrameColor());
}

// Redraws on every call and hands out the member itself: the next drawing overwrites it, so a
// caller who needs the image longer copies it.
const TDIBBitmap& THistogram::GetBitmap() {
  DrawImages();
  return FGraph;
}

void THistogram::DrawBackground() {
  TCanvas& C = FGraph.Canvas();
  const TRect All{0, 0, FGraph.Width(), FGraph.Height()};
  if (!FBackImage.Empty()) {
    if (FScaledBackStale || FScaledBack.Width() != All.Width() || FScaledBack.Height() != All.Height()) {
      FScaledBack.SetSize(All.Width(), All.Height());
      FScaledBack.Canvas().StretchDraw(All, FBackImage);
      FScaledBackStale = false;
    }
    C.Draw(0, 0, FScaledBack);
  } else if (EnableGradient()) C.VerticalGradient(All, GradColor(), BackColor());
  else C.FillRect(All, BackColor());
  if (FramedGraph()) {
    // The labels stay outside the frame.
    TRect Frame = All;
    // With an image 200 pixels wide and a margin of 30, the frame spans 0 to 170 left to right,
    // and 30 to 200 otherwise.
    if (EnableGrid() && LeftToRight()) Frame.Right -= LabelMargin();
    if (EnableGrid() && !LeftToRight()) Frame.Left += LabelMargin();
    C.FrameRect(Frame, FrameColor());
  }
}

void THistogram::DrawSeries(const TScaleInfo& Scale) {
  TCanvas& C = FGraph.Canvas();
  const std::vector<TSeriesPoint> Walk = SeriesWalk(Scale);
  const bool Bars = LineType() == ltBars;
  const struct {
    TSeriesKind Kind;
    TColor Color;
  } Series[] = {{skIn, ColorIn()}, {skOut, ColorOut()}, {skBoth, ColorBoth()}};
  // The overlap goes last, over both; a polyline has none.
  for (const auto& S : Series) {
    if (S.Kind == skBoth && !Bars) break;
    C.SetPen(S.Color, LineWidth());
    const std::vector<int> Ys = SeriesYs(Scale, S.Kind, Walk);
    if (Bars && LineWidth() <= 1) {
      // Thousands of columns a paint: written into the bitmap, as the pen would draw them.
      FGraph.Pixels();
      // A one-pixel pen leaves out the end point of LineTo. With Bottom 100 and a Y of 40 it
      // covers rows 99 up to 41, hence the + 1 here; a Y of 99 gives no bar either way.
      for (size_t I = 0; I < Walk.size(); ++I) FGraph.VerticalLine(Walk[I].X, Ys[I] + 1, Scale.Plot.Bottom, S.Color);
    } else if (Bars) {
      for (size_t I = 0; I < Walk.size(); ++I) {
        C.MoveTo(Walk[I].X, Scale.Plot.Bottom - 1);
        C.LineTo(Walk[I].X, Ys[I]);
      }
    } else {
      std::vector<POINT> Line;
      Line.reserve(Walk.size());
      for (size_t I = 0; I < Walk.size(); ++I) Line.push_back({Walk[I].X, Ys[I]});
      C.Polyline(Line);
    }
  }
}

void THistogram::DrawGrid(const TScaleInfo& Scale) {
  TCanvas& C = FGraph.Canvas();
  C.SetTextColor(TextColor());
  C.SetTransparentText();
  for (const TGridLine& L : GridLines(Scale)) {
    FGraph.DottedLine(L.X0, L.Y, L.X1, L.Y, TickColor());
    C.TextOut(L.LabelX, L.LabelTop, L.Label);
  }
  const int H = FGraph.Height();
  for (const TTimeTick& T : TimeTicks()) {
    FGraph.DottedLine(T.X, 0, T.X, H, TickColor());
    if (T.Label.empty()) continue;
    TRect Cell = T.LabelCell;
    C.DrawText(Cell, T.Label, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

void THistogram::DrawHistoryOffset() {
  if (HistoryOffset() == 0) return;
  TCanvas& C = FGraph.Canvas();
  const std::string Text = HistoryOffsetText();
  // Centred in the control's whole client area, so with a strip it sits a little below the plot's middle.
  TRect Box{0, 0, FClientWidth, FClientHeight};
  // DT_CALCRECT changes the rectangle it is given, so a copy is measured and Box keeps the full
  // width for centring. A client height of 100 and a text 26 high give 37 to 63.
  TRect Measure = Box;
  const int TextHeight = C.DrawText(Measure, Text, DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  Box.Top = (FClientHeight - TextHeight) / 2;
  Box.Bottom = Box.Top + TextHeight;
  C.SetTextColor(TextColor());
  C.SetTextBackground(BackColor());
  C.DrawText(Box, Text, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
}

TColor THistogram::AverageColor(bool Received) const {
  if (MonochromeLabels()) return TextColor();
  return Received ? ColorIn() : ColorOut();
}

void THistogram::DrawAverages() {
  TCanvas& C = FAverages.Canvas();
  const int W = FAverages.Width(), H = FAverages.Height();
  C.FillRect({0, 0, W, H}, BackColor());
  C.FrameRect({0, 0, W, H}, FrameColor());
  const int Inset = ScaleByDPI(2);
  const TRect In{Inset, Inset, W - Inset, H - Inset};
  C.SetFont(Font());
  C.SetTransparentText();
  const auto [ReceivedText, SentText] = AveragesTexts();
  // The strip's actual height is weighed against the wanted one to choose stacked or side-by-side
  // texts. Stacked, with H 30 and an inset of 2, the rows are 2 to 15 and 15 to 28.
  if (AveragesInTwoRows(H, AveragesHeight())) {
    const int Middle = In.Top + In.Height() / 2;
    TRect Upper{In.Left, In.Top, In.Right, Middle}, Lower{In.Left, Middle, In.Right, In.Bottom};
    const UINT Flags = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    C.SetTextColor(AverageColor(true));
    C.DrawText(Upper, ReceivedText, Flags);
    C.SetTextColor(AverageColor(false));
    C.DrawText(Lower, SentText, Flags);
  } else {
    const int Half = In.Width() / 2;
    TRect Left{In.Left, In.Top, Half, In.Bottom}, Right{Half, In.Top, In.Right, In.Bottom};
    const UINT Flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    C.SetTextColor(AverageColor(true));
    C.DrawText(Left, ReceivedText, Flags);
    C.SetTextColor(AverageColor(false));
    C.DrawText(Right, SentText, Flags);
  }
}

void THistogram::DrawOverlaidAverages(TDIBBitmap& Target, bool Whole) {
  TCanvas& C = Target.Canvas();
  const TFontSpec Previous = C.Font();
  TFontSpec Small = Font();
  Small.Size -= 1;
  C.SetFont(Small);
  const auto [ReceivedText, SentText] = AveragesTexts();
  const int W = Target.Width(), H = Target.Height();
  TRect Box{0, 0, W, H};
  if (!Whole) {
    const SIZE A = C.TextExtent(ReceivedText), B = C.TextExtent(SentText);
    // Texts 60 and 72 wide and 13 high give a box of 78 by 28 at 96 dpi: inside the one-pixel
    // frame each row keeps its 13 pixels. The minimum holds the box within a small image.
    const int BoxW = std::min<int>(W, std::max(A.cx, B.cx) + ScaleByDPI(6));
    const int BoxH = std::min<int>(H, A.cy + B.cy + ScaleByDPI(2));
    Box = LeftToRight() ? TRect{W - BoxW, 0, W, BoxH} : TRect{0, 0, BoxW, BoxH};
  }
  C.FillRect(Box, BackColor());
  C.FrameRect(Box, FrameColor());
  const TRect In{Box.Left + 1, Box.Top + 1, Box.Right - 1, Box.Bottom - 1};
  const int Middle = In.Top + In.Height() / 2;
  TRect Upper{In.Left + 2, In.Top, In.Right, Middle}, Lower{In.Left + 2, Middle, In.Right, In.Bottom};
  const UINT Flags = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  C.SetTransparentText();
  C.SetTextColor(AverageColor(true));
  C.DrawText(Upper, ReceivedText, Flags);
  C.SetTextColor(AverageColor(false));
  C.DrawText(Lower, SentText, Flags);
  // Target may be FGraph, whose font TextWidth measures with; leaving the smaller one selected
  // would falsify later label widths.
  C.SetFont(Previous);
}
