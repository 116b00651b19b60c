#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "platform/FakeClock.h"
#include "platform/Locale.h"
#include "ui/HighDPI.h"
#include "ui/win32/Canvas.h"
#include "ui/win32/Histogram.h"

#include "TextInk.h"

namespace {

constexpr TColor Back = 0xFFFFFF, Frame = 0x808080, Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000,
                 Tick = 0x00C0C0, Text = 0x000000;

// A control in plain, distinct colours, painted into a bitmap of its own size.
class HistogramPaint : public ::testing::Test {
protected:
  void SetUp() override {
    SetLocale(&FLocale);
    G.SetBackColor(Back);
    G.SetFrameColor(Frame);
    G.SetColorIn(Red);
    G.SetColorOut(Green);
    G.SetColorBoth(Blue);
    G.SetTickColor(Tick);
    G.SetTextColor(Text);
  }
  void TearDown() override { SetLocale(nullptr); }
  void Paint(int W = 200, int H = 100) {
    Screen.SetSize(W, H);
    Screen.Canvas().FillRect({0, 0, W, H}, 0x123456);
    G.Paint(Screen.Canvas(), {0, 0, W, H});
  }
  TColor At(int X, int Y) const { return Screen.PixelColor(X, Y); }
  // How many pixels of Color the row Y holds from X0 up to X1.
  int CountInRow(int Y, int X0, int X1, TColor Color) const {
    int N = 0;
    for (int X = X0; X < X1; ++X) N += At(X, Y) == Color;
    return N;
  }
  // How many pixels of text in Color on the background the row Y holds from X0 up to X1.
  int InkInRow(int Y, int X0, int X1, TColor Color) const {
    int N = 0;
    for (int X = X0; X < X1; ++X) N += IsTextInk(At(X, Y), Color, Back);
    return N;
  }
  // Whether the rectangle holds any pixel other than Color.
  bool HasOtherThan(const TRect& R, TColor Color) const {
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X)
        if (At(X, Y) != Color) return true;
    return false;
  }

  THistogram G;
  TDIBBitmap Screen;

private:
  TFixedLocale FLocale;
};

}  // namespace

TEST_F(HistogramPaint, BarsStandWhereTheSamplesAreAndTheOverlapShowsInTheBothColour) {
  G.SetEnableGrid(false);
  G.SetEnableAverages(false);
  G.SetMaxValue(98);  // the framed plot holds 98 rows (1..98): one unit a pixel
  G.AddSample(0, 0);
  G.AddSample(10, 50);
  G.AddSample(60, 30);  // newest
  Paint();
  // Newest bar one pixel inside the right frame: 30 rows both, 30 more received, then background.
  EXPECT_EQ(At(198, 98), Blue);
  EXPECT_EQ(At(198, 69), Blue);
  EXPECT_EQ(At(198, 68), Red);
  EXPECT_EQ(At(198, 39), Red);
  EXPECT_EQ(At(198, 38), Back);
  // The next older: 10 both, then 40 sent.
  EXPECT_EQ(At(197, 89), Blue);
  EXPECT_EQ(At(197, 88), Green);
  EXPECT_EQ(At(197, 49), Green);
  EXPECT_EQ(At(197, 48), Back);
  EXPECT_EQ(At(196, 98), Back);  // a zero sample draws nothing
  EXPECT_EQ(At(199, 50), Frame);
  EXPECT_EQ(At(100, 99), Frame);
  EXPECT_EQ(At(0, 0), Frame);

  G.SetLeftToRight(true);
  Paint();
  EXPECT_EQ(At(1, 69), Blue);
  EXPECT_EQ(At(1, 39), Red);
  EXPECT_EQ(At(2, 49), Green);
  EXPECT_EQ(At(198, 98), Back);
}

TEST_F(HistogramPaint, PolylineJoinsTheSamplesWithoutAnOverlapSeries) {
  G.SetEnableGrid(false);
  G.SetEnableAverages(false);
  G.SetMaxValue(98);
  G.SetLineType(ltPolyLine);
  G.SetLineStep(10);
  G.AddSample(40, 40);  // equal: a "both" series would hide both lines
  G.AddSample(40, 40);
  Paint();
  EXPECT_EQ(At(193, 98 - 40), Green);  // sent drawn over received
  EXPECT_EQ(CountInRow(98 - 40, 100, 199, Blue), 0);
  EXPECT_EQ(At(193, 98), Back);  // no bars under the line
}

TEST_F(HistogramPaint, DottedGridWithLabelsAndMinuteTicks) {
  TFakeClock C({2026, 12, 21, 10, 30, 0});
  TScopedClock UseClock(C);
  G.SetEnableAverages(false);
  G.SetVertTickPeriod(60);
  G.AddSample(1200, 0);  // grid step 300
  Paint(300, 120);
  const auto Lines = G.GridLines(G.ComputeScale());
  ASSERT_FALSE(Lines.empty());
  const TGridLine& L = Lines.back();  // the top line, clear of the bar
  // One dot in every four pixels along the line, right of the labels.
  const int Dots = CountInRow(L.Y, L.X0 + 1, L.X0 + 1 + 80, Tick);
  EXPECT_EQ(Dots, 20);
  for (int X = L.X0 + 1; X < L.X0 + 80; ++X) {
    EXPECT_EQ(At(X, L.Y) == Tick, At(X + 4, L.Y) == Tick) << X;
    EXPECT_FALSE(At(X, L.Y) == Tick && At(X + 1, L.Y) == Tick) << X;
  }
  // The label left of the plot.
  EXPECT_TRUE(HasOtherThan({L.LabelX, L.LabelTop, G.LabelMargin(), L.LabelTop + G.TextHeight()}, Back));
  // A minute tick 60 pixels in from the newest edge, dotted over the plot's height.
  std::set<int> GridRows;
  for (const TGridLine& Line : Lines) GridRows.insert(Line.Y);
  int TickDots = 0, Rows = 0;
  for (int Y = 1; Y < 119; ++Y) {
    if (GridRows.count(Y) || GridRows.count(Y + 1)) continue;
    ++Rows;
    TickDots += At(300 - 60, Y) == Tick;
    EXPECT_FALSE(At(300 - 60, Y) == Tick && At(300 - 60, Y + 1) == Tick) << Y;
    EXPECT_NE(At(300 - 61, Y), Tick) << Y;
  }
  EXPECT_GE(TickDots, Rows / 4 - 2);

  // Time stamps make room under the plot and label the ticks.
  G.SetTimeStamp(true);
  G.Clear();
  Paint(300, 120);
  const int LabelHeight = int(std::nearbyint(1.2 * G.TextHeight()));
  EXPECT_EQ(G.ComputeScale().Plot.Bottom, 120 - LabelHeight - 1);
  // "10:30" in the cell right of the tick (the frame's last row and column left out).
  EXPECT_TRUE(HasOtherThan({242, 120 - LabelHeight, 299, 119}, Back));
  EXPECT_TRUE(HasOtherThan({182, 120 - LabelHeight, 238, 119}, Back));  // "10:29"
}

TEST_F(HistogramPaint, AveragesStripUnderThePlotAndAsTheWholeNumericDisplay) {
  G.MaxMeanSamples = 1;
  G.AddSample(5000, 3000);
  G.SetEnableGrid(false);
  Paint(200, 100);
  const int StripH = G.AveragesHeight();
  const int Top = 100 - StripH - 1;  // its top frame line covers the plot's last row
  EXPECT_EQ(CountInRow(Top, 0, 200, Frame), 200);
  EXPECT_EQ(CountInRow(99, 0, 200, Frame), 200);
  // Received text in the colour of received data at the left, sent at the right.
  EXPECT_GT(InkInRow(Top + StripH / 2, 0, 100, Red) + InkInRow(Top + StripH / 2 + 1, 0, 100, Red), 0);
  EXPECT_EQ(InkInRow(Top + StripH / 2, 0, 100, Green), 0);
  EXPECT_GT(InkInRow(Top + StripH / 2, 100, 200, Green) + InkInRow(Top + StripH / 2 + 1, 100, 200, Green), 0);
  EXPECT_EQ(At(198, Top - 1), Blue);  // the bar above it

  // Numeric: only the strip, over the whole control, on two rows when tall enough.
  G.SetLineType(ltNumeric);
  Paint(200, 3 * StripH);
  EXPECT_EQ(CountInRow(0, 0, 200, Frame), 200);
  EXPECT_FALSE(HasOtherThan({0, 0, 1, 3 * StripH}, Frame));
  int RedTop = 0, GreenBottom = 0;
  for (int Y = 0; Y < 3 * StripH / 2; ++Y) RedTop += InkInRow(Y, 0, 200, Red);
  for (int Y = 3 * StripH / 2; Y < 3 * StripH; ++Y) GreenBottom += InkInRow(Y, 0, 200, Green);
  EXPECT_GT(RedTop, 0);
  EXPECT_GT(GreenBottom, 0);

  // Numeric without averages still covers its area.
  G.SetEnableAverages(false);
  Paint(50, 20);
  EXPECT_FALSE(HasOtherThan({0, 0, 50, 20}, Back));
}

TEST_F(HistogramPaint, OverlaidAveragesSitInABoxOnThePlot) {
  G.MaxMeanSamples = 1;
  G.AddSample(5000, 3000);
  G.SetEnableGrid(false);
  G.SetOverlaid(true);
  Paint(200, 100);
  EXPECT_EQ(At(0, 0), Frame);
  EXPECT_EQ(At(198, 98), Blue);  // the plot reaches the bottom: no strip
  int Box = 0;
  while (Box < 200 && At(Box + 1, 1) != Frame) ++Box;  // right edge of the box's frame
  // As wide as the wider text in the box's font, one point smaller than the control's, and a margin.
  TDIBBitmap Measure;
  Measure.SetSize(1, 1);
  TFontSpec Small = G.Font();
  Small.Size -= 1;
  Measure.Canvas().SetFont(Small);
  const auto [ReceivedText, SentText] = G.AveragesTexts();
  const SIZE A = Measure.Canvas().TextExtent(ReceivedText), B = Measure.Canvas().TextExtent(SentText);
  EXPECT_EQ(Box + 2, std::max(A.cx, B.cx) + ScaleByDPI(6));
  EXPECT_TRUE(HasOtherThan({2, 2, Box, 1 + A.cy}, Back));
}

TEST_F(HistogramPaint, BackgroundIsAPictureAGradientOrAFill) {
  G.SetEnableGrid(false);
  G.SetEnableAverages(false);
  G.SetFramedGraph(false);
  Paint(50, 50);
  EXPECT_FALSE(HasOtherThan({0, 0, 50, 50}, Back));

  G.SetEnableGradient(true);
  G.SetGradColor(0x0000FF);
  Paint(50, 50);
  EXPECT_EQ(At(10, 0), 0x0000FFu);
  EXPECT_EQ(At(10, 49), Back);
  const TColor Middle = At(10, 25);
  EXPECT_EQ(RedOf(Middle), 0xFF);
  EXPECT_GT(GreenOf(Middle), 0x60);
  EXPECT_LT(GreenOf(Middle), 0xA0);

  TDIBBitmap Picture;
  Picture.SetSize(2, 2);
  Picture.Canvas().FillRect({0, 0, 2, 2}, Green);
  G.SetBackImage(Picture);
  Picture.Canvas().FillRect({0, 0, 2, 2}, Red);  // the control keeps its own copy
  Paint(50, 50);
  EXPECT_EQ(At(25, 25), Green);
  EXPECT_EQ(At(49, 49), Green);

  // The stretched picture is kept between paints, and made again for a new picture or a new size.
  TDIBBitmap Halves;
  Halves.SetSize(20, 4);
  Halves.Canvas().FillRect({0, 0, 10, 4}, Green);
  Halves.Canvas().FillRect({10, 0, 20, 4}, Red);
  G.SetBackImage(Halves);
  Paint(50, 50);
  EXPECT_EQ(At(5, 25), Green);
  EXPECT_EQ(At(35, 25), Red);
  Paint(100, 50);
  EXPECT_EQ(At(35, 25), Green);
  EXPECT_EQ(At(90, 25), Red);
}

TEST_F(HistogramPaint, HistoryOffsetTextInTheMiddleOnTheBackground) {
  G.SetEnableAverages(false);
  G.SetEnableGrid(false);
  G.AddSample(0, 0);
  Paint(200, 100);
  EXPECT_FALSE(HasOtherThan({60, 40, 140, 60}, Back));
  G.SetHistoryOffset(70);
  Paint(200, 100);
  EXPECT_TRUE(HasOtherThan({60, 40, 140, 60}, Back));
  G.SetEnableDrawOffset(false);
  Paint(200, 100);
  EXPECT_FALSE(HasOtherThan({60, 40, 140, 60}, Back));
}

TEST_F(HistogramPaint, PaintStaysInItsBoundsAndGivesAnOpaqueImageWithAlpha) {
  G.SetEnableAverages(false);
  G.SetOuterFrame(true);
  G.SetFrameColor(Green);
  G.SetEnableGrid(false);
  G.SetFramedGraph(false);
  Screen.SetSize(100, 100);
  Screen.Canvas().FillRect({0, 0, 100, 100}, Red);
  G.Paint(Screen.Canvas(), {10, 20, 60, 50});
  EXPECT_EQ(At(9, 30), Red);
  EXPECT_EQ(At(60, 30), Red);
  EXPECT_EQ(At(30, 19), Red);
  EXPECT_EQ(At(30, 50), Red);
  EXPECT_EQ(At(10, 20), Green);  // the outer frame
  EXPECT_EQ(At(59, 49), Green);
  EXPECT_EQ(At(30, 30), Back);

  G.SetUseAlpha(true);
  const TDIBBitmap& Image = G.GetBitmap();
  EXPECT_EQ(Image.Width(), 50);
  EXPECT_EQ(Image.Height(), 30);
  EXPECT_TRUE(Image.Premultiplied());
  EXPECT_EQ(Image.PixelAlpha(0, 0), 255);
  EXPECT_EQ(Image.PixelAlpha(49, 29), 255);
}

// Draws a graph as the graph window shows it and saves it for a person to look at.
TEST_F(HistogramPaint, SampleImageForALook) {
  TFakeClock C({2026, 12, 21, 14, 5, 0});
  TScopedClock UseClock(C);
  G.SetBackColor(0xDCDCDC);
  G.SetColorIn(0x2F6B55);
  G.SetColorOut(0x00008B);
  G.SetColorBoth(0x008CFF);
  G.SetFrameColor(0xC0C0C0);
  G.SetTickColor(LightenColor(0, 40));
  G.SetVertTickPeriod(60);
  G.SetTimeStamp(true);
  G.SetKScale("KB/s");
  G.MaxMeanSamples = 5;
  for (int I = 0; I < 400; ++I) {
    const uint64_t In = 40000 + uint64_t((I * 7919) % 23) * 3000 + (I % 97 < 20 ? 90000 : 0);
    const uint64_t Out = 15000 + uint64_t((I * 104729) % 17) * 2500;
    G.AddSample(In, Out);
  }
  Paint(290, 114);
  Screen.SaveToFile("histogram-sample.bmp");
  const TScaleInfo S = G.ComputeScale();
  EXPECT_NE(At(S.Plot.Right - 1, S.Plot.Bottom - 1), 0xDCDCDCu);  // the newest bar
  FILE* F = _wfopen(L"histogram-sample.bmp", L"rb");
  ASSERT_NE(F, nullptr);
  fseek(F, 0, SEEK_END);
  EXPECT_EQ(ftell(F), long(14 + 40 + 290 * 114 * 4));
  fclose(F);
}
