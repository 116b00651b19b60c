#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "../../ui/win32/ControlTestHost.h"
#include "../../ui/win32/TextInk.h"
#include "common/Exceptions.h"
#include "stats/win32/UsageChartControl.h"

namespace {

constexpr uint64_t MiB = 1048576;
constexpr TColor Back = 0xFFFFFF, Grid = 0x00C0C0, Text = 0x000000, Received = 0x000080, Sent = 0x008000;

// A top-level window holding one real chart control in plain, distinct colours.
class UsageChartControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(Host.Handle(), nullptr);
    Control.Create(Host.Handle(), {0, 0, 640, 260});
    TUsageChart& C = Control.Chart();
    C.Clear();
    C.SetBackColor(Back);
    C.SetGridColor(Grid);
    C.SetTextColor(Text);
    C.SetReceivedColor(Received);
    C.SetSentColor(Sent);
  }

  // What the window shows, painted the way WM_PAINT paints it; the chart starts at (1, 1).
  void Paint() {
    const TRect R = Control.ClientRect();
    Shot.SetSize(R.Width(), R.Height());
    Control.PaintTo(Shot.Canvas());
    Layout = Control.Chart().Layout(TextHeight(), 30);
  }
  // The height of "W" in the chart's font, as the chart measures it.
  int TextHeight() { return Control.Chart().Image().Canvas().TextExtent("W").cy; }
  TColor At(int X, int Y) const { return Shot.PixelColor(X + 1, Y + 1); }
  int CountInRow(int Y, int X0, int X1, TColor Color) const {
    int N = 0;
    for (int X = X0; X < X1; ++X) N += At(X, Y) == Color;
    return N;
  }
  int CountInColumn(int X, int Y0, int Y1, TColor Color) const {
    int N = 0;
    for (int Y = Y0; Y < Y1; ++Y) N += At(X, Y) == Color;
    return N;
  }
  void Click(HWND Button) { SendMessageW(Button, BM_CLICK, 0, 0); }
  // With TRAFNIX_SCREENSHOT_DIR set, the picture is kept as a file and the window stays up a while
  // for a screenshot of the display.

  TControlTestHost Host{L"Usage chart", 700, 320};
  TUsageChartControl Control;
  TDIBBitmap Shot;
  TUsageChartLayout Layout;

private:
};

}  // namespace

TEST_F(UsageChartControlTest, StackedBarsStandOnTheBaselineUnderTheGridTheyReach) {
  Control.Chart().AddPoint(3 * MiB, 1 * MiB, "Mon");
  Control.Chart().AddPoint(1 * MiB, 0, "Tue");
  Paint();
  // Room for ten grid gaps of one and a half text heights, rounded as the chart rounds them.
  const int Gap = static_cast<int>(std::nearbyint(1.5 * TextHeight()));
  Control.SetBounds({0, 0, 640, 2 + 10 + 10 * Gap + 30});
  Paint();
  Host.Keep(Shot, "usage-chart-stacked");
  ASSERT_FALSE(Layout.Empty);
  ASSERT_EQ(Layout.Columns.size(), 2u);
  const TUsageChartColumn& Col = Layout.Columns[0];
  const int X = Col.X;
  // Outline black, the first inner column the bar's own colour, received below sent.
  EXPECT_EQ(At(X, Col.Received.Bottom - 2), Text);
  EXPECT_EQ(At(X + 1, Col.Received.Bottom - 2), Received);
  EXPECT_EQ(At(X + 1, Col.Received.Top + 2), Received);
  EXPECT_EQ(At(X + 1, Col.Sent.Bottom - 2), Sent);
  EXPECT_EQ(At(X + 1, Col.Sent.Top + 1), Sent);
  EXPECT_EQ(At(X + 1, Col.Sent.Top - 1), Back);
  // Lit along the middle.
  EXPECT_GT(CountInColumn(X + 12, Col.Received.Top + 1, Col.Received.Bottom - 1, LightColor(Received)), 10);
  EXPECT_GT(CountInColumn(X + 12, Col.Sent.Top + 1, Col.Sent.Bottom - 1, LightColor(Sent)), 5);
  EXPECT_EQ(CountInColumn(X + 2, Col.Sent.Top + 1, Col.Sent.Bottom - 1, LightColor(Sent)), 0);
  // Four MiB reach the eighth of nine grid lines; the grid is dotted right of the axis only.
  ASSERT_EQ(Layout.GridLines.size(), 9u);
  EXPECT_EQ(Col.Sent.Top, Layout.GridLines[7].Y);
  const int GridY = Layout.GridLines[0].Y;
  EXPECT_GT(CountInRow(GridY, Layout.AxisX + 2, Shot.Width() - 2, Grid), 10);
  EXPECT_EQ(CountInRow(GridY, 0, Layout.AxisX - 1, Grid), 0);
  EXPECT_EQ(CountInRow(GridY + 3, Layout.AxisX + 2, Col.X - 1, Grid), 0);
  // The axis and the baseline in the text colour; the caption under the column.
  EXPECT_EQ(At(Layout.AxisX, (Layout.PlotTop + Layout.PlotBottom) / 2), Text);
  EXPECT_EQ(At(Shot.Width() - 10, Layout.PlotBottom), Text);
  int CaptionInk = 0;
  for (int Y = Col.CaptionRect.Top; Y < Col.CaptionRect.Top + TextHeight(); ++Y)
    for (int X = Col.X; X < Col.X + 25; ++X) CaptionInk += IsTextInk(At(X, Y), Text, Back);
  EXPECT_GT(CaptionInk, 5);
  // The second column, a quarter of the stack's height, 50 pixels on.
  const TUsageChartColumn& Next = Layout.Columns[1];
  EXPECT_EQ(Next.X, X + 50);
  EXPECT_EQ(At(Next.X + 1, Next.Received.Top + 1), Received);
  EXPECT_EQ(At(Next.X + 1, Next.Received.Top - 2), Back);
}

TEST_F(UsageChartControlTest, TheModeButtonSwitchesToBarsSideBySide) {
  Control.Chart().AddPoint(2 * MiB, 1 * MiB, "Mon");
  Click(Control.ModeButton());
  EXPECT_EQ(Control.GetMode(), cmRegular);
  Paint();
  Host.Keep(Shot, "usage-chart-regular");
  const TUsageChartColumn& Col = Layout.Columns[0];
  const int Bottom = Layout.PlotBottom;
  EXPECT_EQ(At(Col.X + 1, Bottom - 2), Received);
  EXPECT_EQ(At(Col.X + 13, Bottom - 2), Sent);
  // The received bar is twice as high as the sent one.
  EXPECT_EQ(At(Col.X + 1, Col.Received.Top + 1), Received);
  EXPECT_EQ(At(Col.X + 13, Col.Received.Top + 1), Back);
  EXPECT_NEAR(Bottom - Col.Received.Top, 2 * (Bottom - Col.Sent.Top), 1);
  Click(Control.ModeButton());
  EXPECT_EQ(Control.GetMode(), cmStacked);
}

TEST_F(UsageChartControlTest, WithoutPointsOnlyTheBackgroundIsPainted) {
  Control.Chart().SetGradient(true);
  Control.Chart().SetGradientColor(0xFFBBBB);
  Paint();
  EXPECT_EQ(At(5, 0), 0xFFBBBBu);
  EXPECT_EQ(At(5, Shot.Height() - 3), Back);
  int Ink = 0;
  for (int Y = 0; Y < Shot.Height() - 2; ++Y) Ink += CountInRow(Y, 0, Shot.Width() - 2, Text);
  EXPECT_EQ(Ink, 0);
}

TEST_F(UsageChartControlTest, TheScrollButtonsPageThroughThePoints) {
  for (int I = 0; I < 40; ++I) Control.Chart().AddPoint(I * 1000, I * 500, std::to_string(I));
  Paint();  // measures the label width, which sets the page size
  const int Page = Control.Chart().PageSize();
  ASSERT_GT(Page, 1);
  EXPECT_FALSE(IsWindowEnabled(Control.LeftButton()));
  EXPECT_TRUE(IsWindowEnabled(Control.RightButton()));
  Click(Control.RightButton());
  EXPECT_EQ(Control.Chart().FirstVisible(), Page);
  EXPECT_TRUE(IsWindowEnabled(Control.LeftButton()));
  while (IsWindowEnabled(Control.RightButton())) Click(Control.RightButton());
  EXPECT_EQ(Control.Chart().LastVisible(), 39);
  Click(Control.LeftButton());
  EXPECT_EQ(Control.Chart().FirstVisible() % Page, 0);
}

TEST(UsageChartControl, ANewControlShowsFifteenPlaceholdersAndUnknownModesAreRefused) {
  TControlTestHost Host(L"", 400, 200);
  {
    TUsageChartControl Fresh;
    Fresh.Create(Host.Handle(), {0, 0, 300, 150});
    EXPECT_EQ(Fresh.Chart().Count(), 15);
    EXPECT_EQ(Fresh.Chart().Point(0).Caption, "Sample");
    EXPECT_THROW(Fresh.SetMode(2), EAssertionFailed);
    EXPECT_EQ(Fresh.GetMode(), cmStacked);
    RECT R;
    GetWindowRect(Fresh.RightButton(), &R);
    POINT P{R.left, R.top};
    ScreenToClient(Fresh.Handle(), &P);
    EXPECT_EQ(P.x, 300 - 1 - 20);
    EXPECT_EQ(P.y, 2);
  }
}
