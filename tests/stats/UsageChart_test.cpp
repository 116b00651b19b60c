/*
 * Checks a usage bar chart through the geometry it computes, without painting: points go in
 * through AddPoint, Layout turns the visible ones into grid lines and column rectangles, and the
 * tests compare those pixels with figures worked out by hand. Volumes pass through a display scale
 * that trades 1024s for 1000s, so that round grid steps get labels in bytes. Layout also measures
 * the axis labels; their width moves the axis and the columns to the right, so a test reads
 * LabelWidth after Layout.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/Exceptions.h"
#include "stats/UsageChart.h"

namespace {

constexpr uint64_t MiB = 1048576;
// Height kept free under the plot: a chart 190 pixels high has its plot end at 160.
constexpr int CaptionSpace = 30;

struct TScrollState {
  bool Left = false, Right = false;
  int Calls = 0;
};

// A chart whose text is 6 pixels a character and 10 high, so a tick gap is 15 pixels.
class UsageChartTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Buttons holds the latest state reported, so a test reads it straight after the call that
    // should have changed it.
    C.OnScrollButtons = [this](bool L, bool R) { Buttons = {L, R, Buttons.Calls + 1}; };
  }
  // A plot with room for Ticks grid lines.
  void SizeForTicks(int Ticks, int Width = 600) { C.SetClientSize(Width, 10 + 15 * Ticks + CaptionSpace); }
  TUsageChartLayout Layout() { return C.Layout(10, CaptionSpace); }

  TCustomUsageChart C;
  TScrollState Buttons;
};

}  // namespace

// Below 1000 a value stays as it is; larger ones take factors of 1000/1024, more of them as the
// size grows. 1000 gives 976.6, rounded to 977, and 4194304 divided by 1.024 twice gives 4000000.
// The scale therefore drops where the factors begin, from 999 to 977.
TEST(UsageChartScale, DisplayValuesTradeThousandsFor1024s) {
  struct Case {
    uint64_t Bytes, Display;
  };
  for (const Case& K : std::vector<Case>{{0, 0}, {999, 999}, {1000, 977}, {1024, 1000}, {4194304, 4000000},
                                          {3 * MiB, 3000000}, {1073741824, 1000000000}}) {
    EXPECT_EQ(UsageDisplayValue(K.Bytes), K.Display) << K.Bytes;
  }
  EXPECT_EQ(UsageValueOfDisplay(0), 0u);
  EXPECT_EQ(UsageValueOfDisplay(500), 500u);
  EXPECT_EQ(UsageValueOfDisplay(4000000), 4194304u);
  EXPECT_EQ(UsageValueOfDisplay(1000000000), 1073741824u);
  // Near the top of the range the inverse saturates instead of wrapping.
  EXPECT_EQ(UsageValueOfDisplay(UINT64_MAX), UINT64_MAX);
}

// The same amount is added to all three channels, which keeps their differences: in 0x102030 the
// brightest is 0x30, 0xFF - 0x30 is 0xCF, and adding that to each channel gives 0xDFEFFF.
TEST(UsageChartScale, LightColourRaisesTheBrightestChannelTo255) {
  EXPECT_EQ(LightColor(0x800000), 0xFF7F7Fu);
  EXPECT_EQ(LightColor(0x008000), 0x7FFF7Fu);
  EXPECT_EQ(LightColor(0x000000), 0xFFFFFFu);
  EXPECT_EQ(LightColor(0x102030), 0xDFEFFFu);
}

TEST_F(UsageChartTest, WithoutPointsOnlyTheBackgroundIsLaidOut) {
  SizeForTicks(10);
  const TUsageChartLayout L = Layout();
  EXPECT_TRUE(L.Empty);
  EXPECT_TRUE(L.GridLines.empty());
  EXPECT_TRUE(L.Columns.empty());
}

// Ten gaps of 15 pixels make a plot of 150, from Y 10 to 160. The stack is worth 3000000 + 1000000
// on the display scale; nine steps of 500000 leave headroom above it, and 4500000 over 150 pixels
// is 30000 a pixel.
TEST_F(UsageChartTest, StackedBarOfFourMiBReachesTheEighthTick) {
  SizeForTicks(10);
  C.AddPoint(3 * MiB, 1 * MiB, "Mon");
  const TUsageChartLayout L = Layout();
  EXPECT_EQ(L.Step, 500000u);
  EXPECT_EQ(L.Ticks, 9);
  EXPECT_EQ(L.Max, 4500000u);
  ASSERT_EQ(L.GridLines.size(), 9u);
  EXPECT_EQ(L.GridLines[7].Label, "4194304");  // D'(4,000,000)
  // Labels are in bytes: 500000 goes back through one factor of 1.024, while the 4000000 of the
  // eighth line takes two.
  EXPECT_EQ(L.GridLines[0].Label, "512000");
  EXPECT_EQ(C.LabelWidth(), 6 * 7);  // "4500000"
  EXPECT_EQ(L.AxisX, 42 + 25);
  ASSERT_EQ(L.Columns.size(), 1u);
  const TUsageChartColumn& Col = L.Columns[0];
  EXPECT_EQ(Col.X, 42 + 30);
  EXPECT_EQ(Col.Received, (TRect{72, 160 - 100, 97, 160}));  // D(3 MiB) = 3,000,000 at 30,000 a pixel
  EXPECT_EQ(Col.Sent.Bottom, Col.Received.Top);
  EXPECT_EQ(Col.Sent.Top, L.GridLines[7].Y);  // the stack ends on the eighth grid line
  EXPECT_EQ(Col.CentreLineX, 72 + 12);
  EXPECT_EQ(Col.CaptionRect, (TRect{60, 165, 109, 190}));
}

// Whatever the font, and so the tick gap and the plot height: a bar that reaches a grid value ends on
// that grid line, a stack of two volumes as well as a bar of one.
TEST_F(UsageChartTest, BarsThatReachAGridValueEndOnItsLineForEveryTextAndPlotHeight) {
  for (int TextHeight = 10; TextHeight <= 24; ++TextHeight) {
    for (int PlotHeight = 16; PlotHeight <= 400; ++PlotHeight) {
      for (const uint8_t Mode : {cmStacked, cmRegular}) {
        SCOPED_TRACE(testing::Message() << "text " << TextHeight << ", plot " << PlotHeight << ", mode " << int(Mode));
        C.Clear();
        C.SetMode(Mode);
        // Room for sixty columns before labels. At text height 10 a plot of 400 pixels has at most
        // 26 gaps of 15, so no column indexed below is scrolled out of sight.
        C.SetClientSize(25 + 50 * 60, 10 + PlotHeight + CaptionSpace);
        C.AddPoint(4 * MiB, 0, "max");  // the largest value in both modes
        // The first layout reveals the step chosen for this size; the points built from that step
        // are then laid out a second time.
        const TUsageChartLayout First = C.Layout(TextHeight, CaptionSpace);
        if (First.Ticks == 0) continue;
        // One column for each grid value below the maximum: a stack of two parts, or two bars of it.
        std::vector<int> Lines;
        for (int I = 1; I <= First.Ticks && First.Step * I <= UsageDisplayValue(4 * MiB); ++I) {
          // Subtracting Half from Value, instead of using Half twice, keeps the sum exact when the
          // step is odd.
          const uint64_t Value = First.Step * I, Half = First.Step / 2;
          const uint64_t Received = UsageValueOfDisplay(Mode == cmStacked ? Value - Half : Value);
          const uint64_t Sent = UsageValueOfDisplay(Mode == cmStacked ? Half : Value);
          // The volumes must survive the way to bytes and back exactly, or a bar could miss its
          // line through rounding in the test's own input.
          ASSERT_EQ(Mode == cmStacked ? UsageDisplayValue(Received) + UsageDisplayValue(Sent) : UsageDisplayValue(Sent),
                    Value);
          C.AddPoint(Received, Sent, "");
          Lines.push_back(I - 1);
        }
        const TUsageChartLayout L = C.Layout(TextHeight, CaptionSpace);
        // The 4 MiB point stays the largest, so the added points must not change the scale they
        // were computed from.
        ASSERT_EQ(L.Step, First.Step);
        ASSERT_EQ(L.GridLines.size(), First.GridLines.size());
        for (size_t K = 0; K < Lines.size(); ++K) {
          // Column 0 is the 4 MiB point, so the column for Lines[K] is one further on.
          const TUsageChartColumn& Col = L.Columns[K + 1];
          const int LineY = L.GridLines[Lines[K]].Y;
          EXPECT_EQ(Col.Sent.Top, LineY) << "grid line " << Lines[K] + 1;
          EXPECT_EQ(Col.Received.Top, Mode == cmStacked ? Col.Sent.Bottom : LineY);
          EXPECT_EQ(Col.Received.Bottom, L.PlotBottom);
        }
      }
    }
  }
}

// Stacked, the volumes add up to 4000000 on the display scale; side by side the larger one,
// 2000000, decides, and a maximum of 2100000 is enough. The bars are 12 pixels wide each, and a
// centre line of -1 means there is none.
TEST_F(UsageChartTest, SideBySideTakesTheLargerVolumeSoTheMaximumCanHalve) {
  SizeForTicks(10);
  C.AddPoint(2 * MiB, 2 * MiB, "a");
  const uint64_t Stacked = Layout().Max;
  C.SetMode(cmRegular);
  const TUsageChartLayout L = Layout();
  EXPECT_EQ(Stacked, 4500000u);
  EXPECT_EQ(L.Max, 2100000u);
  const TUsageChartColumn& Col = L.Columns[0];
  EXPECT_EQ(Col.Received.Right, Col.X + 12);
  EXPECT_EQ(Col.Sent.Left, Col.X + 12);
  EXPECT_EQ(Col.Sent.Right, Col.X + 24);
  EXPECT_EQ(Col.Received.Bottom, L.PlotBottom);
  EXPECT_EQ(Col.Sent.Bottom, L.PlotBottom);
  EXPECT_EQ(Col.Received.Top, Col.Sent.Top);
  EXPECT_EQ(Col.CentreLineX, -1);
}

// Points without traffic differ from no points: Empty stays false and the columns keep their pitch
// of 50 pixels, while a maximum of zero leaves no grid to lay out.
TEST_F(UsageChartTest, AllZeroValuesGiveFlatBarsNoGridAndTheLabelWidthOfZero) {
  SizeForTicks(10);
  C.OnFormatValue = [](uint64_t V, std::string& T) { T = "<" + T + " B>"; };
  C.AddPoint(0, 0, "a");
  C.AddPoint(0, 0, "b");
  const TUsageChartLayout L = Layout();
  EXPECT_FALSE(L.Empty);
  EXPECT_TRUE(L.GridLines.empty());
  EXPECT_EQ(C.LabelWidth(), 6 * 5);  // "<0 B>"
  ASSERT_EQ(L.Columns.size(), 2u);
  for (const TUsageChartColumn& Col : L.Columns) {
    EXPECT_EQ(Col.Received.Height(), 0);
    EXPECT_EQ(Col.Sent.Height(), 0);
  }
  EXPECT_EQ(L.Columns[1].X - L.Columns[0].X, 50);
}

TEST_F(UsageChartTest, LabelsComeFromTheOwnerWhenItFormatsThem) {
  SizeForTicks(10);
  std::vector<uint64_t> Asked;
  // T arrives holding the default text, which is why the handler can put a prefix before it.
  C.OnFormatValue = [&](uint64_t V, std::string& T) {
    Asked.push_back(V);
    T = "v" + T;
  };
  C.AddPoint(3 * MiB, 1 * MiB, "a");
  const TUsageChartLayout L = Layout();
  EXPECT_EQ(L.GridLines[7].Label, "v4194304");
  EXPECT_EQ(Asked.front(), 4500000u);  // the axis maximum, measured for the label width
}

// The stack of 3 lies below 1000, where display values equal bytes, and a step cannot be smaller
// than one byte. Three ticks therefore fill a plot that has room for ten, the last on its top
// edge.
TEST_F(UsageChartTest, AMaximumOfAFewBytesGetsOneByteSteps) {
  SizeForTicks(10);
  C.AddPoint(2, 1, "a");
  const TUsageChartLayout L = Layout();
  EXPECT_EQ(L.Step, 1u);
  EXPECT_EQ(L.Ticks, 3);
  ASSERT_EQ(L.GridLines.size(), 3u);
  EXPECT_EQ(L.GridLines[0].Label, "1");
  EXPECT_EQ(L.GridLines[2].Label, "3");
  EXPECT_EQ(L.GridLines[2].Y, L.PlotTop);
}

TEST_F(UsageChartTest, ScrollingByPagesAndTheButtonsThatAllowIt) {
  C.SetClientSize(25 + 12 * 50, 200);  // twelve columns before any label width is known
  for (int I = 0; I < 40; ++I) C.AddPoint(I, 0, std::to_string(I));
  EXPECT_EQ(C.PageSize(), 12);
  EXPECT_FALSE(Buttons.Left);
  EXPECT_TRUE(Buttons.Right);
  // Three pages of 12 lead to index 36. The last page keeps its four points, 36 to 39, and is not
  // pulled back to show a full twelve.
  for (int I = 0; I < 3; ++I) C.ScrollRight();
  EXPECT_EQ(C.FirstVisible(), 36);
  EXPECT_EQ(C.LastVisible(), 39);
  EXPECT_TRUE(Buttons.Left);
  EXPECT_FALSE(Buttons.Right);
  // Only the visible points count for the maximum and get columns.
  C.SetClientSize(25 + 12 * 50 + 6 * 2, 200);  // room for the label "39"
  const TUsageChartLayout L = Layout();
  ASSERT_EQ(L.Columns.size(), 4u);
  EXPECT_EQ(L.Columns.front().Index, 36);
  EXPECT_EQ(L.Max, 40u);
  // Clearing keeps the index; it is clamped when used.
  C.Clear();
  EXPECT_EQ(C.FirstIndex(), 36);
  EXPECT_EQ(C.FirstVisible(), 0);
  EXPECT_FALSE(Buttons.Left);
  EXPECT_FALSE(Buttons.Right);
  // With two points the kept index of 36 is clamped to the last one, 1, which leaves a point to
  // scroll back to.
  C.AddPoint(1, 1, "x");
  C.AddPoint(1, 1, "y");
  EXPECT_EQ(C.FirstVisible(), 1);
  EXPECT_TRUE(Buttons.Left);
}

// The 5 pixels left after the fixed 25 hold no column of 50, so the page size needs its floor of
// one for anything to be shown.
TEST_F(UsageChartTest, ANarrowChartStillShowsOneColumn) {
  C.SetClientSize(30, 100);
  EXPECT_EQ(C.PageSize(), 1);
  C.AddPoint(5, 5, "a");
  C.AddPoint(5, 5, "b");
  EXPECT_EQ(Layout().Columns.size(), 1u);
  EXPECT_TRUE(Buttons.Right);
}

TEST_F(UsageChartTest, PlaceholderPointsAreFifteenSamplesBelowOneHundredThousand) {
  C.AddPlaceholderPoints();
  ASSERT_EQ(C.Count(), 15);
  for (int I = 0; I < 15; ++I) {
    EXPECT_EQ(C.Point(I).Caption, "Sample");
    EXPECT_LE(C.Point(I).Received, 99999u);
    EXPECT_LE(C.Point(I).Sent, 99999u);
  }
}

TEST_F(UsageChartTest, AnUnknownModeOrAPlotWithoutHeightIsAProgrammingError) {
  C.AddPoint(1, 1, "a");
  // Taking 10 above and 30 below from this height leaves a plot of 0 pixels.
  C.SetClientSize(100, 10 + CaptionSpace);
  EXPECT_THROW(Layout(), EAssertionFailed);
  // A usable height comes back first, so that the second exception can come from the mode alone.
  // SetMode stands outside the check because it is Layout that refuses the value.
  SizeForTicks(4);
  C.SetMode(2);
  EXPECT_THROW(Layout(), EAssertionFailed);
}
