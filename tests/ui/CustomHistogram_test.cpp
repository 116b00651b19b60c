/*
 * Checks the arithmetic behind a two-series history graph without painting it: samples go in, and
 * stored values, texts, scale, grid lines, series points and layout come back as plain numbers.
 * The fixture gives each test a fresh graph with a fixed text size, graph size and locale, so that
 * pixel positions can be worked out by hand. AddSample and LoadHistory fill the store,
 * ComputeScale fits the visible samples to the plot, and GridLines, SampleToY, SeriesWalk and
 * SeriesYs work from the scale it returns. A scale holds for the settings it was computed under,
 * so the tests compute a new one after changing size, direction or maximum.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "common/Exceptions.h"
#include "platform/FakeClock.h"
#include "platform/Locale.h"
#include "ui/CustomHistogram.h"
#include "ui/HighDPI.h"

namespace {

// Text 6 pixels a character, 13 high, on a 200 × 100 plot image.
class TTestHistogram : public TCustomHistogram {
public:
  // OnInvalidate is hooked up last, so a repaint asked for by SetGraphSize is not counted and each
  // test starts with Paints at 0.
  TTestHistogram() {
    FTextHeight = 13;
    SetGraphSize(200, 100);
    OnInvalidate = [this] { ++Paints; };
  }
  int Paints = 0;

protected:
  // Counts bytes, so the widths hold for ASCII labels: "977 KB/s" has 8 characters and measures 48
  // pixels.
  int TextWidth(const std::string& Text) const override { return 6 * int(Text.size()); }
};

class HistogramTest : public ::testing::Test {
protected:
  // G is a member and so already constructed here; its constructor runs before this locale is in
  // place.
  void SetUp() override { SetLocale(&FLocale); }
  // SetLocale was given a pointer to a member, so it is taken back before the fixture is
  // destroyed. This also drops a locale that a test has set for itself.
  void TearDown() override { SetLocale(nullptr); }
  TTestHistogram G;

private:
  TFixedLocale FLocale;
};

// With text 13 high: rows 20 high; a framed plot with grid spans y 6..99 (93 rows, 4 grid rows).
constexpr int PlotTop = 6, PlotBottom = 99;

}  // namespace

// Index 0 is the newest sample and HistogramSize - 1 the oldest one kept. In a store filled with
// 1, 2, 3 and so on, one more sample pushes out the 1 and leaves 2 in the last slot. SampleCount
// goes on past the size of the store, so it is no limit for an index.
TEST_F(HistogramTest, SamplesShiftTowardTheOldEndAndTheCountKeepsGoing) {
  G.AddSample(1, 2);
  G.AddSample(3, 4);
  EXPECT_EQ(G.In(0), 3u);
  EXPECT_EQ(G.Out(0), 4u);
  EXPECT_EQ(G.In(1), 1u);
  EXPECT_EQ(G.Paints, 2);
  std::vector<uint64_t> Full(HistogramSize);
  std::iota(Full.begin(), Full.end(), 1);
  G.LoadHistory(Full, Full);
  G.AddSample(0, 0);
  EXPECT_EQ(G.In(HistogramSize - 1), 2u);  // the oldest has dropped out
  EXPECT_EQ(G.SampleCount(), HistogramSize + 1);
  G.Clear();
  EXPECT_EQ(G.SampleCount(), 0);
  EXPECT_EQ(G.In(0) + G.In(HistogramSize - 1), 0u);
}

// The factor of eight is applied as samples enter the store, by AddSample and LoadHistory alike:
// 1000 becomes 8000, and the newest loaded value 2 becomes 16. Values stored under one unit would
// be wrong under the other, so a real change of unit clears them.
TEST_F(HistogramTest, BitsStoreEightTimesTheBytesAndAChangeOfUnitEmptiesTheGraph) {
  G.AddSample(5, 5);
  G.SetMeasurementUnit(muBytes);  // unchanged: keeps the samples
  EXPECT_EQ(G.SampleCount(), 1);
  G.SetMeasurementUnit(muBits);
  EXPECT_EQ(G.SampleCount(), 0);
  EXPECT_EQ(G.In(0), 0u);
  EXPECT_EQ(G.Kilo(), 1000);
  G.AddSample(1000, 3);
  EXPECT_EQ(G.In(0), 8000u);
  EXPECT_EQ(G.Out(0), 24u);
  const std::vector<uint64_t> In{1, 2}, Out{3, 4};
  G.LoadHistory(In, Out);
  EXPECT_EQ(G.In(0), 16u);
  G.SetMeasurementUnit(muBytes);
  EXPECT_EQ(G.Kilo(), 1024);
  EXPECT_EQ(G.SampleCount(), 0);
}

// The vectors run from oldest to newest, the reverse of the store's indexes. Of HistogramSize + 10
// values counted up from 1, the first ten do not fit, so the oldest slot holds 11, while
// SampleCount takes in the whole length.
TEST_F(HistogramTest, LoadHistoryPutsTheNewestFirstAndKeepsTheNewestOfALongHistory) {
  const std::vector<uint64_t> In{10, 20, 30}, Out{1, 2, 3};
  G.LoadHistory(In, Out);
  EXPECT_EQ(G.In(0), 30u);
  EXPECT_EQ(G.In(2), 10u);
  EXPECT_EQ(G.Out(0), 3u);
  EXPECT_EQ(G.In(3), 0u);
  EXPECT_EQ(G.SampleCount(), 3);

  std::vector<uint64_t> Long(HistogramSize + 10);
  std::iota(Long.begin(), Long.end(), 1);
  G.LoadHistory(Long, Long);
  EXPECT_EQ(G.In(0), Long.back());
  EXPECT_EQ(G.In(HistogramSize - 1), 11u);
  EXPECT_EQ(G.SampleCount(), HistogramSize + 10);

  // The two series must have the same length.
  const std::vector<uint64_t> Short{1};
  EXPECT_THROW(G.LoadHistory(In, Short), EAssertionFailed);
}

TEST_F(HistogramTest, HistoryOffsetStaysInRangeAndOnlyScrollsDrawnSamples) {
  G.SetHistoryOffset(50000);
  EXPECT_EQ(G.HistoryOffset(), MaxHistoryOffset);
  G.SetHistoryOffset(-5);
  EXPECT_EQ(G.HistoryOffset(), 0);
  G.IncHistoryOffset(60);
  G.DecHistoryOffset(15);
  EXPECT_EQ(G.HistoryOffset(), 45);
  G.DecHistoryOffset(100);
  EXPECT_EQ(G.HistoryOffset(), 0);
  G.IncHistoryOffset(1000000);
  EXPECT_EQ(G.HistoryOffset(), MaxHistoryOffset);
  // The numeric display has no drawn samples to scroll, so the step back is ignored and the offset
  // stays at its maximum.
  G.SetLineType(ltNumeric);
  G.DecHistoryOffset(100);
  EXPECT_EQ(G.HistoryOffset(), MaxHistoryOffset);
  // Setting the offset it already has must not ask for a repaint.
  const int Before = G.Paints;
  G.SetHistoryOffset(MaxHistoryOffset);
  EXPECT_EQ(G.Paints, Before);
}

// A setter that refuses a value leaves the old one in place. SetLineType differs: it takes the bad
// value, and the assertion comes once GetVisibleMax has to act on it.
TEST_F(HistogramTest, InvalidOptionsFailAssertions) {
  EXPECT_THROW(G.SetVertTickPeriod(-1), EAssertionFailed);
  EXPECT_THROW(G.SetLineStep(0), EAssertionFailed);
  EXPECT_EQ(G.LineStep(), 5);
  G.SetLineType(static_cast<TLineType>(7));
  EXPECT_THROW(G.GetVisibleMax(), EAssertionFailed);
  G.SetLineType(ltBars);
  EXPECT_THROW(G.SetRateFormat(static_cast<TRateFormat>(9)), EAssertionFailed);
  EXPECT_EQ(G.RateFormat(), rfAuto);
}

// Each step of a unit trades 1024 for 1000, and the number of steps follows the size of the value:
// 1000 is divided by 1.024 once, giving 976.56 and so 977, while 1048576 is divided twice and
// gives 1000000. Below 1000 nothing changes. The largest case needs whole 64-bit precision, since
// a double cannot hold its result.
TEST_F(HistogramTest, DisplayValuesMakeRoundNumbersOfTheKilo) {
  struct TCase {
    uint64_t Value, Display;
  } Cases[] = {{0, 0}, {999, 999}, {1000, 977}, {1048576, 1000000}, {1024, 1000}, {1073741824, 1000000000},
               {18446744073709551615ull, 15999999999999999999ull}};
  for (const auto& C : Cases) EXPECT_EQ(G.ToDisplayValue(C.Value), C.Display) << C.Value;
  EXPECT_EQ(G.FromDisplayValue(300000), 307200u);
  EXPECT_EQ(G.FromDisplayValue(1000000), 1048576u);
  EXPECT_EQ(G.FromDisplayValue(18446744073709551615ull), 18446744073709551615ull);  // saturates
  EXPECT_EQ(G.RateToText(G.FromDisplayValue(300000)), "300 K");
  // The kilo of bits is already 1000, so both conversions return their input.
  G.SetMeasurementUnit(muBits);
  EXPECT_EQ(G.ToDisplayValue(1048576), 1048576u);
  EXPECT_EQ(G.FromDisplayValue(300000), 300000u);
}

// The automatic unit changes at powers of 1000 even when the kilo is 1024: 999999 / 1024 is shown
// as 977 K, but 1000000 / 1048576 = 0.95 as 1.0 M. With the decimals at 0, a scaled number below
// ten still gets one, as in 4.7 G against 15 K. A fixed format keeps its unit for small values, so
// 512 gives 0.5 K.
TEST_F(HistogramTest, RateTexts) {
  struct TCase {
    TMeasurementUnit Unit;
    TRateFormat Format;
    int Decimals;
    std::string BScale;
    uint64_t Value;
    std::string Text;
  } Cases[] = {
      {muBytes, rfAuto, 0, "", 999, "999"},
      {muBytes, rfAuto, 0, "B/s", 999, "999 B/s"},
      {muBytes, rfAuto, 0, "", 1000, "1.0 K"},
      {muBytes, rfAuto, 0, "", 15360, "15 K"},
      {muBytes, rfAuto, 0, "", 999999, "977 K"},
      {muBytes, rfAuto, 0, "", 1000000, "1.0 M"},
      {muBytes, rfAuto, 0, "", 5000000000ull, "4.7 G"},
      {muBits, rfAuto, 0, "", 12345678, "12 M"},
      {muBits, rfAuto, 2, "", 12345678, "12.35 M"},
      {muBytes, rfKilo, 0, "", 512, "0.5 K"},
      {muBytes, rfMega, 0, "", 0, "0.0 M"},
      {muBits, rfGiga, 3, "", 1500000000, "1.500 G"},
  };
  for (const auto& C : Cases) {
    G.SetMeasurementUnit(C.Unit);
    G.SetRateFormat(C.Format);
    G.SetNumberOfDecimals(C.Decimals);
    G.SetBScale(C.BScale);
    EXPECT_EQ(G.RateToText(C.Value), C.Text) << C.Value;
  }
  // The graph still has the settings of the last case, bits in G with three decimals, so the
  // separator alone differs from "1.500 G".
  TLocaleFormats F;
  F.DecimalSeparator = ",";
  TFixedLocale Comma(F);
  SetLocale(&Comma);
  EXPECT_EQ(G.RateToText(1500000000), "1,500 G");
}

TEST_F(HistogramTest, LabelMarginFitsTheWidestRateText) {
  EXPECT_EQ(G.LabelMargin(), ScaleByDPI(35));
  G.SetKScale("KB/s");
  // "977 KB/s" is the widest of the texts of 999, 999999 and 999999999.
  EXPECT_EQ(G.LabelMargin(), ScaleByDPI(10) + 6 * 8);
  // Decimals widen the margin: 999999 / 1024 is 976.562 to three places, which makes 12 characters
  // and 72 pixels.
  G.SetNumberOfDecimals(3);  // "976.562 KB/s"
  EXPECT_EQ(G.LabelMargin(), ScaleByDPI(10) + 6 * 12);
}

// The sum is divided by the full window even while that is still filling: (100 + 200) / 5 = 60 and
// (10 + 20) / 5 = 6. The mean therefore climbs from zero instead of jumping to the first sample.
TEST_F(HistogramTest, AveragesRampUpOverTheWindow) {
  uint64_t In, Out;
  G.AddSample(100, 10);
  G.AddSample(200, 20);
  G.GetAverages(In, Out);
  EXPECT_EQ(In + Out, 0u);  // no window
  G.MaxMeanSamples = 5;
  G.GetAverages(In, Out);
  EXPECT_EQ(In, 60u);
  EXPECT_EQ(Out, 6u);
  G.SetLabelIn("D");
  EXPECT_EQ(G.AveragesTexts().first, "D: 60");
  EXPECT_EQ(G.AveragesTexts().second, "Out: 6");
  // A window wider than the store sums what is stored.
  G.FillRandom();
  G.AddSample(0, 0);
  // The divisor stays at twice the size of the store although no more than the store is summed, so
  // the mean comes to about half of what FillRandom puts in.
  G.MaxMeanSamples = HistogramSize * 2;
  G.GetAverages(In, Out);
  EXPECT_GT(In, 300000u / 2 - 1);
  EXPECT_LT(In, 400000u / 2);
}

// Random values cannot be compared exactly, so three places, both ends of the store among them,
// are held against the range of each series. The ranges do not overlap, so swapped series would
// show.
TEST_F(HistogramTest, FillRandomGivesDemonstrationData) {
  G.FillRandom();
  EXPECT_EQ(G.SampleCount(), HistogramSize);
  for (int I : {0, 1000, HistogramSize - 1}) {
    EXPECT_GE(G.In(I), 300000u);
    EXPECT_LT(G.In(I), 400000u);
    EXPECT_GE(G.Out(I), 100000u);
    EXPECT_LT(G.Out(I), 200000u);
  }
}

// The labels take 35 pixels, on the left or, with LeftToRight, on the right. The frame takes the
// last column and row. The grid moves the top down to 6, half the text height, so that the label
// centred on the top line still fits. Time labels lower the bottom from 99 to 83.
TEST_F(HistogramTest, PlotRectangleFollowsFrameGridDirectionAndTimeStamp) {
  struct TCase {
    bool Framed, Grid, LeftToRight, TimeStamp;
    TRect Plot;
  } Cases[] = {
      {true, true, false, false, {35, 6, 199, 99}},
      {true, true, true, false, {0, 6, 164, 99}},
      {false, true, false, false, {33, 4, 200, 100}},
      {true, false, false, false, {0, 1, 199, 99}},
      {true, true, false, true, {35, 6, 199, 83}},  // 16 rows of time labels
  };
  for (const auto& C : Cases) {
    G.SetFramedGraph(C.Framed);
    G.SetEnableGrid(C.Grid);
    G.SetLeftToRight(C.LeftToRight);
    G.SetTimeStamp(C.TimeStamp);
    EXPECT_EQ(G.ComputeScale().Plot, C.Plot) << C.Framed << C.Grid << C.LeftToRight << C.TimeStamp;
  }
}

// The maximum is shared among the 4 grid rows and the share is rounded up to one leading digit:
// 1388 / 4 = 347 becomes 400, and 4004 / 4 = 1001 becomes 2000. Rows is the number of steps that
// cover the maximum, so 4004 needs 3. When the step is 0 there is nothing to multiply, and the
// maximum itself is spread over the 93 pixels.
TEST_F(HistogramTest, ScaleStepIsTheRowShareRoundedUpToOneDigit) {
  struct TCase {
    uint64_t Max, Step, Rows;
  } Cases[] = {{4 * 347, 400, 4}, {4 * 1000, 1000, 4}, {4 * 1001, 2000, 3}, {3, 1, 3}, {0, 0, 0}, {10, 3, 4}};
  for (const auto& C : Cases) {
    G.Clear();
    G.AddSample(C.Max, 0);
    const TScaleInfo S = G.ComputeScale();
    EXPECT_EQ(S.Step, C.Step) << C.Max;
    EXPECT_EQ(S.Rows, C.Rows) << C.Max;
    EXPECT_DOUBLE_EQ(S.UnitsPerPixel, C.Step ? double(C.Step * C.Rows) / 93 : double(C.Max) / 93) << C.Max;
  }
  // A maximum of 3 over 10 rows rounds the step to 0: every label is the text of 0.
  G.SetGraphSize(200, 210);
  G.Clear();
  G.AddSample(3, 0);
  // The plot now spans y 6..209, and its 203 pixels have room for 10 rows of 20.
  const TScaleInfo S = G.ComputeScale();
  EXPECT_EQ(S.Step, 0u);
  EXPECT_EQ(S.Rows, 10u);
  const auto Lines = G.GridLines(S);
  ASSERT_EQ(Lines.size(), 10u);
  for (const auto& L : Lines) EXPECT_EQ(L.Label, "0");
}

TEST_F(HistogramTest, VisibleMaximumScansOnlyTheSamplesOnScreen) {
  // 200 pixels less the 35 of the labels: indexes 0..167 are scanned.
  G.LoadHistory(std::vector<uint64_t>{900, 0}, std::vector<uint64_t>{0, 0});
  // The 900 starts at index 1, behind the newer 0, and 166 samples push it to 167, the last index
  // scanned. One more sample moves it out of sight, until an offset of 1 brings index 168 into the
  // range.
  for (int I = 0; I < 166; ++I) G.AddSample(1, 2);
  EXPECT_EQ(G.GetVisibleMax(), 900u);
  G.AddSample(1, 2);
  EXPECT_EQ(G.GetVisibleMax(), 2u);
  G.SetHistoryOffset(1);
  EXPECT_EQ(G.GetVisibleMax(), 900u);
  // A fixed maximum replaces the scan, even when a visible sample is larger; 0 brings the scan
  // back.
  G.SetMaxValue(50);
  EXPECT_EQ(G.GetVisibleMax(), 50u);
  G.SetMaxValue(0);
  G.SetHistoryOffset(0);
  G.SetSmooth(true);
  G.MaxMeanSamples = 4;
  G.Clear();
  // The 40 ends up at index 4. The window from index 1 to 4 gives 40 / 4 = 10, so the scale
  // follows the smoothed peak and not the raw one.
  for (uint64_t V : {40, 0, 0, 0, 0}) G.AddSample(0, V);
  EXPECT_EQ(G.GetVisibleMax(), 10u);  // the mean of four
}

TEST_F(HistogramTest, SamplesSitOnTheLinearScale) {
  G.AddSample(100, 60);
  const TScaleInfo S = G.ComputeScale();  // step 30, 4 rows: 120 over 93 pixels
  // Fractions of a pixel are dropped: 100 × 93 / 120 = 77.5 gives 77, and 60 gives 46. The further
  // 1 puts a zero on the last row inside the plot, since Bottom is exclusive. skBoth takes the
  // smaller of the two series, here the 60, and an index past the store counts as zero.
  EXPECT_EQ(G.SampleToY(S, skIn, 0), PlotBottom - 77 - 1);
  EXPECT_EQ(G.SampleToY(S, skOut, 0), PlotBottom - 46 - 1);
  EXPECT_EQ(G.SampleToY(S, skBoth, 0), PlotBottom - 46 - 1);
  EXPECT_EQ(G.SampleToY(S, skIn, 1), PlotBottom - 1);
  EXPECT_EQ(G.SampleToY(S, skIn, HistogramSize), PlotBottom - 1);
  EXPECT_THROW(G.SampleToY(S, static_cast<TSeriesKind>(3), 0), EAssertionFailed);
  // A fixed maximum below the sample keeps the bar inside the plot.
  G.SetMaxValue(10);
  // The height is capped at the 93 pixels of the plot: 99 - 93 - 1 = 5, the row just above
  // PlotTop.
  EXPECT_EQ(G.SampleToY(G.ComputeScale(), skIn, 0), PlotTop - 1);
  // Without room for a scale the value still cannot leave the plot.
  G.SetGraphSize(200, 7);
  G.SetMaxValue(0);
  const TScaleInfo Tiny = G.ComputeScale();
  EXPECT_EQ(Tiny.PlotHeight(), 0);
  EXPECT_EQ(G.SampleToY(Tiny, skIn, 0), Tiny.Plot.Bottom - 1);
}

TEST_F(HistogramTest, SmoothingPlotsTheMovingMean) {
  G.SetSmooth(true);
  G.MaxMeanSamples = 3;  // window of three samples
  // The window reaches from an index toward older samples. The 90 lies at index 2, so indexes 0 to
  // 2 have it in their windows and plot 90 / 3 = 30, while index 3 looks past it and plots 0.
  for (uint64_t V : {0, 0, 90, 0, 0}) G.AddSample(V, 0);
  // With the grid on, the step would be rounded up and a unit would no longer be exactly a pixel.
  G.SetEnableGrid(false);
  G.SetMaxValue(98);  // one unit a pixel of the 98 rows
  const TScaleInfo S = G.ComputeScale();
  EXPECT_DOUBLE_EQ(S.UnitsPerPixel, 1.0);
  EXPECT_EQ(G.SampleToY(S, skIn, 0), PlotBottom - 30 - 1);
  EXPECT_EQ(G.SampleToY(S, skIn, 2), PlotBottom - 30 - 1);
  EXPECT_EQ(G.SampleToY(S, skIn, 3), PlotBottom - 1);
}

// The smoothed plot against the plain sum of each window, over windows short and long, with the
// walk starting anywhere, windows that run off the store's old end, and sums that wrap.
TEST_F(HistogramTest, SmoothingMatchesThePlainWindowSums) {
  std::vector<uint64_t> Ramp(HistogramSize), Spiky(HistogramSize), Huge(HistogramSize);
  for (int I = 0; I < HistogramSize; ++I) {
    Ramp[I] = uint64_t(I) * 37 % 1000;
    Spiky[I] = I % 97 == 0 ? 1000000 : I % 5;
    Huge[I] = (uint64_t(1) << 62) + uint64_t(I);  // four of them wrap the sum
  }
  const struct {
    int MaxMean, Offset, Width;
    const std::vector<uint64_t>* Series;
  } Cases[] = {
      {0, 0, 200, &Ramp},        {1, 0, 200, &Ramp},         {2, 5, 200, &Spiky},
      {5, 0, 1920, &Spiky},      {60, 777, 640, &Ramp},      {3600, 39000, 1920, &Spiky},
      {40000, 0, 300, &Ramp},    {43201, 0, 300, &Spiky},    {86400, 100, 300, &Ramp},
      {7, 0, 300, &Huge},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << "window " << C.MaxMean << " offset " << C.Offset << " width " << C.Width);
    // With one series reversed, In and Out differ, so skBoth has to pick the smaller value index
    // by index and cannot pass by following one series.
    std::vector<uint64_t> Out(C.Series->rbegin(), C.Series->rend());  // the other way round
    G.LoadHistory(*C.Series, Out);
    G.SetSmooth(true);
    G.MaxMeanSamples = C.MaxMean;
    G.SetHistoryOffset(C.Offset);
    G.SetGraphSize(C.Width, 100);
    // W counts the samples after the first and is at least 1, so settings of 0 and 1 both average
    // two samples.
    const int W = std::max(1, C.MaxMean - 1);
    auto Plain = [&](TSeriesKind K, int I) {
      auto V = [&](int J) {
        const uint64_t A = G.In(J), B = G.Out(J);
        return K == skIn ? A : K == skOut ? B : std::min(A, B);
      };
      // A window that would run past the oldest slot is not averaged: the raw sample stands in for
      // it, and the maximum below leaves it out.
      if (I + W > HistogramSize - 1) return V(I);
      // Unsigned sums wrap modulo 2^64, so the expected value is well defined even for Huge.
      uint64_t Sum = 0;
      for (int J = I; J <= I + W; ++J) Sum += V(J);
      return Sum / uint64_t(W + 1);
    };
    uint64_t Max = 0;
    // The last index scanned: 200 pixels with a margin of 35 and no offset give 200 + 2 - 35 =
    // 167, and the oldest slot is the limit.
    const int Last = std::min(C.Width + 2 - G.LabelMargin() + C.Offset, HistogramSize - 1);
    for (int I = C.Offset; I <= Last; ++I)
      if (I + W <= HistogramSize - 1) Max = std::max({Max, Plain(skIn, I), Plain(skOut, I)});
    EXPECT_EQ(G.GetVisibleMax(), Max);
    const TScaleInfo S = G.ComputeScale();
    const std::vector<TSeriesPoint> Walk = G.SeriesWalk(S);
    // An empty walk would let the loops below pass without comparing a point.
    ASSERT_FALSE(Walk.empty());
    for (TSeriesKind K : {skIn, skOut, skBoth}) {
      const std::vector<int> Ys = G.SeriesYs(S, K, Walk);
      ASSERT_EQ(Ys.size(), Walk.size());
      for (size_t P = 0; P < Walk.size(); ++P) {
        // One index alone is summed whole.
        const int Expected = G.SampleToY(S, K, Walk[P].Index);
        ASSERT_EQ(Ys[P], Expected) << "point " << P << " series " << int(K);
      }
    }
  }
}

// 10^4 is the first power of ten above 5000, which makes four decades of one 20-pixel row each, 80
// of the 93 pixels. A 1 has the logarithm 0 but is lifted by 0.2 of a decade, so that it stands
// apart from a 0 on the bottom row.
TEST_F(HistogramTest, LogarithmicScaleUsesWholeRowsOfDecades) {
  G.Logarithmic = true;
  G.AddSample(5000, 1);
  G.AddSample(0, 0);
  const TScaleInfo S = G.ComputeScale();
  EXPECT_EQ(S.Decades, 4);
  EXPECT_EQ(S.LogHeight, 80);
  EXPECT_EQ(G.SampleToY(S, skOut, 1), PlotBottom - 4 - 1);  // 0.2 / 4 of 80
  EXPECT_EQ(G.SampleToY(S, skIn, 0), PlotBottom - 1);
  const auto Lines = G.GridLines(S);
  ASSERT_EQ(Lines.size(), 4u);
  EXPECT_EQ(Lines[0].Y, PlotBottom - 20);
  EXPECT_EQ(Lines[0].Label, "10");
  EXPECT_EQ(Lines[3].Label, "10 K");  // 10^4 in display units
  G.SetMaxValue(100);  // a fixed top below the sample
  EXPECT_EQ(G.SampleToY(G.ComputeScale(), skIn, 1), PlotTop - 1);
}

// The lines come lowest first, at 300, 600, 900 and 1200. The top label is 1200 / 1024 = 1.17 to
// one decimal. LabelTop lies half the text height above the line, which centres the text on it.
TEST_F(HistogramTest, GridLinesAreEvenRowsWithLabelsBesideThePlot) {
  G.AddSample(1200, 0);  // step 300, 4 rows
  auto Lines = G.GridLines(G.ComputeScale());
  ASSERT_EQ(Lines.size(), 4u);
  EXPECT_EQ(Lines[0].Y, 76);  // Round(3 × 93 / 4) + 6
  EXPECT_EQ(Lines[3].Y, PlotTop);
  EXPECT_EQ(Lines[0].Label, "300");
  EXPECT_EQ(Lines[3].Label, "1.2 K");
  EXPECT_EQ(Lines[0].X0, 35);
  EXPECT_EQ(Lines[0].X1, 200);
  EXPECT_EQ(Lines[0].LabelX, ScaleByDPI(5));
  EXPECT_EQ(Lines[0].LabelTop, 76 - 6);
  G.SetLeftToRight(true);
  Lines = G.GridLines(G.ComputeScale());
  EXPECT_EQ(Lines[0].X0, 0);
  EXPECT_EQ(Lines[0].X1, 165);
  EXPECT_EQ(Lines[0].LabelX, 165 + ScaleByDPI(5));
}

// The walk leaves out the plot's outer columns, so 36 to 198 hold 163 samples. LeftToRight mirrors
// the columns, while the offset moves the indexes and not the columns: 163 samples from index 10
// end at 172.
TEST_F(HistogramTest, BarsRunFromTheNewestEdgeOneColumnASample) {
  const TScaleInfo S = G.ComputeScale();  // plot 35..199
  auto Walk = G.SeriesWalk(S);
  ASSERT_EQ(Walk.size(), 163u);
  EXPECT_EQ(Walk.front(), (TSeriesPoint{198, 0}));
  EXPECT_EQ(Walk.back(), (TSeriesPoint{36, 162}));
  G.SetLeftToRight(true);
  G.SetHistoryOffset(10);
  Walk = G.SeriesWalk(G.ComputeScale());  // plot 0..164
  EXPECT_EQ(Walk.front(), (TSeriesPoint{1, 10}));
  EXPECT_EQ(Walk.back(), (TSeriesPoint{163, 172}));
}

TEST_F(HistogramTest, PolylineEndsWithAPointOnTheEdge) {
  G.SetLineType(ltPolyLine);
  auto Walk = G.SeriesWalk(G.ComputeScale());  // from 198 down by 5 toward 35
  EXPECT_EQ(Walk.front(), (TSeriesPoint{198, 0}));
  // Index 32 lies at 198 - 32 × 5 = 38. The next step would reach 33, outside the plot, so index
  // 33 is placed on the edge at 35 and the last segment is shorter.
  EXPECT_EQ(Walk[Walk.size() - 2], (TSeriesPoint{38, 32}));
  EXPECT_EQ(Walk.back(), (TSeriesPoint{35, 33}));
  // Near the end of the store there is no sample left for the edge point.
  G.SetHistoryOffset(MaxHistoryOffset);
  G.SetGraphSize(20000, 100);
  Walk = G.SeriesWalk(G.ComputeScale());
  EXPECT_EQ(Walk.back().Index, HistogramSize - 1);
  // A plot without a column inside draws nothing.
  G.SetGraphSize(36, 100);
  EXPECT_TRUE(G.SeriesWalk(G.ComputeScale()).empty());
}

TEST_F(HistogramTest, VerticalTicksCountBackInTimeFromTheNewestEdge) {
  TFakeClock C({2026, 12, 21, 0, 1, 30});
  TScopedClock Use(C);
  G.SetGraphSize(200, 100);
  G.SetVertTickPeriod(60);
  auto Ticks = G.TimeTicks();
  ASSERT_EQ(Ticks.size(), 2u);  // 140 and 80; 20 is inside the labels
  EXPECT_EQ(Ticks[0].X, 140);
  EXPECT_EQ(Ticks[0].LabelCell, (TRect{140, 84, 200, 100}));
  EXPECT_EQ(Ticks[0].Label, "");
  G.SetTimeStamp(true);
  G.SetHistoryOffset(30);
  Ticks = G.TimeTicks();
  // A label gives the time at the newer edge of its cell, not at its tick. An offset of 30 s puts
  // the newest edge at 00:01:00, which labels the first cell; the second begins 60 s earlier, at
  // 00:00:00.
  EXPECT_EQ(Ticks[0].Label, "00:01");
  EXPECT_EQ(Ticks[1].Label, "00:00");
  G.SetHistoryOffset(120);  // before midnight
  EXPECT_EQ(G.TimeTicks()[0].Label, "23:59");
  G.SetLeftToRight(true);
  G.SetLineType(ltPolyLine);
  G.SetLineStep(2);
  // At 2 pixels a sample, 30 seconds take 60 pixels, so the ticks fall on 60 and 120, and 180
  // would lie among the labels.
  G.SetVertTickPeriod(30);
  Ticks = G.TimeTicks();
  ASSERT_EQ(Ticks.size(), 2u);  // 60 and 120, left of the labels at 165
  EXPECT_EQ(Ticks[1].X, 120);
  EXPECT_EQ(Ticks[1].LabelCell, (TRect{60, 84, 120, 100}));
  EXPECT_EQ(Ticks[0].Label, "23:59");  // 23:59:30
  EXPECT_EQ(Ticks[1].Label, "23:59");  // 23:59:00
}

// The text starts with the largest unit reached and then writes the smaller ones even when they
// are zero, as 3600 shows. 3725 is 3600 + 2 × 60 + 5.
TEST_F(HistogramTest, HistoryOffsetTexts) {
  struct TCase {
    int Offset;
    std::string Text;
  } Cases[] = {{5, "-5 s"}, {70, "-1 min 10 s"}, {3725, "-1 h 2 min 5 s"}, {3600, "-1 h 0 min 0 s"}};
  for (const auto& C : Cases) {
    G.SetHistoryOffset(C.Offset);
    EXPECT_EQ(G.HistoryOffsetText(), C.Text);
  }
}

// The strip's 17 rows come off the client height, leaving 83 for the graph. The strip is drawn 18
// high from row 82, so it overlaps the graph by one row. If the graph is not drawn, the strip
// takes the whole height from row 0.
TEST_F(HistogramTest, PaintLayoutOfPlotAndStrip) {
  struct TCase {
    TLineType Line;
    bool Averages, Overlaid;
    int ClientHeight;
    TPaintLayout L;
  } Cases[] = {
      {ltBars, true, false, 100, {true, 83, true, 18, 82}},
      {ltBars, false, false, 100, {true, 100, false, 0, 99}},
      {ltBars, true, true, 100, {true, 100, false, 0, 99}},   // the box is on the plot
      {ltNumeric, true, false, 100, {false, 0, true, 100, 0}},
      {ltNumeric, true, true, 100, {false, 0, true, 100, 0}},
      {ltBars, true, false, 10, {false, 0, true, 10, 0}},  // no room left for the plot
  };
  for (const auto& C : Cases) {
    G.SetLineType(C.Line);
    G.SetEnableAverages(C.Averages);
    G.SetOverlaid(C.Overlaid);
    const TPaintLayout L = G.PaintLayout(C.ClientHeight, 17);
    EXPECT_EQ(L.DrawGraph, C.L.DrawGraph);
    EXPECT_EQ(L.GraphHeight, C.L.GraphHeight);
    EXPECT_EQ(L.DrawStrip, C.L.DrawStrip);
    // The strip's measures have no meaning when it is not drawn.
    if (L.DrawStrip) {
      EXPECT_EQ(L.StripHeight, C.L.StripHeight);
      EXPECT_EQ(L.StripTop, C.L.StripTop);
    }
  }
  G.SetLineType(ltNumeric);
  // In the numeric display two rows of 17 need one pixel more than their sum, 35. The explicit
  // option below asks for two rows whatever the height.
  EXPECT_TRUE(G.AveragesInTwoRows(35, 17));
  EXPECT_FALSE(G.AveragesInTwoRows(34, 17));
  G.SetLineType(ltBars);
  EXPECT_FALSE(G.AveragesInTwoRows(100, 17));
  G.SetTwoRowAverages(true);
  EXPECT_TRUE(G.AveragesInTwoRows(10, 17));
}

// The percentage is the share of the way to 255 that each channel moves: 40 % of 255 is 102, or
// 0x66, and half of it, 127.5, rounds up to 0x80. Above 100 the percentage is capped.
TEST(Graphics, LightenColorMovesEachChannelTowardWhite) {
  EXPECT_EQ(LightenColor(0x000000, 40), 0x666666u);
  EXPECT_EQ(LightenColor(0x0000FF, 50), 0x8080FFu);
  EXPECT_EQ(LightenColor(0xFFFFFF, 40), 0xFFFFFFu);
  EXPECT_EQ(LightenColor(0x102030, 0), 0x102030u);
  EXPECT_EQ(LightenColor(0x000000, 150), 0xFFFFFFu);  // no carry into the next channel
}
