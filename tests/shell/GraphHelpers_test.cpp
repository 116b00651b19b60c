#include <gtest/gtest.h>

#include <cstdint>

#include "common/Exceptions.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "shell/GraphHelpers.h"

namespace {
struct TScaleCase {
  int32_t Value;
  uint8_t ScaleUnit;
  uint64_t BytesPerSec, MaxInBits, MaxInBytes;
};
}  // namespace

TEST(GraphHelpers, FixedScaleInEveryUnit) {
  const TScaleCase Cases[] = {
      {1000, fuBytes, 1000, 8000, 1000},
      {10, fuKB, 10240, 81920, 10240},
      {600, fuMB, 629145600, 5033164800u, 629145600},
      {1001, fuBit, 125, 1001, 125},
      {100, fuKbit, 12500, 100000, 12500},
      {10, fuMbit, 1250000, 10000000, 1250000},
      // The largest stored value still fits, in every unit.
      {INT32_MAX, fuMB, uint64_t(INT32_MAX) * 1048576, uint64_t(INT32_MAX) * 1048576 * 8, uint64_t(INT32_MAX) * 1048576},
      // A negative stored value is no scale at all, not a wrapped-around huge one.
      {-5, fuKB, 0, 0, 0},
  };
  for (const TScaleCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Value << " unit " << int(C.ScaleUnit));
    EXPECT_EQ(FixedScaleBytesPerSec(C.Value, C.ScaleUnit), C.BytesPerSec);
    EXPECT_EQ(FixedScaleMaxValue(C.Value, C.ScaleUnit, true), C.MaxInBits);
    EXPECT_EQ(FixedScaleMaxValue(C.Value, C.ScaleUnit, false), C.MaxInBytes);
  }
  EXPECT_THROW(FixedScaleBytesPerSec(1, 6), EAssertionFailed);
  EXPECT_THROW(FixedScaleMaxValue(1, 255, true), EAssertionFailed);
}

TEST(GraphHelpers, BarMaximaFromSettingsOrRecentPeak) {
  ResetSettingsToDefaults();
  TCalcMean Mean;
  Mean.SetMaxSamples(3);
  for (uint64_t V : {700u, 90000u, 50u}) Mean.Add(V);
  FixedScale = false;
  EXPECT_EQ(MaxRate(Mean), 90000u);
  FixedScale = true;
  FixedScaleValue = 10;
  FixedScaleUnit = fuMbit;
  EXPECT_EQ(MaxRate(Mean), 1250000u);
  Unit = 1;
  EXPECT_EQ(GetFixedScaleMaxValue(), 10000000u);
  Unit = 0;
  EXPECT_EQ(GetFixedScaleMaxValue(), 1250000u);
  ResetSettingsToDefaults();
}

TEST(GraphHelpers, FullScreenWindows) {
  TForegroundWindow Max{true, false, true, true, 800, 600};
  TForegroundWindow Exact{true, false, false, true, 1920, 1080};
  TForegroundWindow Smaller{true, false, false, true, 1920, 1079};
  TForegroundWindow Desktop{true, true, true, true, 1920, 1080};
  TForegroundWindow NoRect{true, false, false, false, 1920, 1080};
  EXPECT_TRUE(IsFullScreenWindow(Max, 1920, 1080));
  EXPECT_TRUE(IsFullScreenWindow(Exact, 1920, 1080));
  EXPECT_FALSE(IsFullScreenWindow(Smaller, 1920, 1080));
  EXPECT_FALSE(IsFullScreenWindow(Desktop, 1920, 1080));
  EXPECT_FALSE(IsFullScreenWindow(NoRect, 1920, 1080));
  EXPECT_FALSE(IsFullScreenWindow(TForegroundWindow{}, 1920, 1080));
}

TEST(GraphHelpers, FullScreenRuleBringsBackOnlyWhatItHid) {
  using R = TFullScreenGraphRule;
  R Rule;
  // The user had closed the graph: nothing to hide, nothing to bring back.
  EXPECT_EQ(Rule.Check(true, true, false), R::faNone);
  EXPECT_EQ(Rule.Check(true, false, false), R::faNone);
  // Shown: hidden once, then left alone while the program stays in front.
  EXPECT_EQ(Rule.Check(true, true, true), R::faHide);
  EXPECT_TRUE(Rule.GraphHiddenByFullScreen);
  EXPECT_EQ(Rule.Check(true, true, false), R::faNone);
  EXPECT_EQ(Rule.Check(true, false, false), R::faShowNoActivate);
  EXPECT_FALSE(Rule.GraphHiddenByFullScreen);
  EXPECT_EQ(Rule.Check(true, false, true), R::faNone);
  // Off: nothing happens, whatever is in front; turned off while it had hidden the graph, the graph
  // comes back rather than staying lost.
  EXPECT_EQ(Rule.Check(false, true, true), R::faNone);
  EXPECT_EQ(Rule.Check(true, true, true), R::faHide);
  EXPECT_EQ(Rule.Check(false, true, false), R::faShowNoActivate);
  EXPECT_EQ(Rule.Check(false, true, true), R::faNone);
}

TEST(GraphHelpers, WindowLimitsAndResetPlace) {
  EXPECT_EQ(GraphMinTrackSize(4, 19, true, 0), (TMinTrackSize{80, 73}));
  EXPECT_EQ(GraphMinTrackSize(4, 19, false, 2), (TMinTrackSize{80, 29}));
  const TGraphBounds B = ResetGraphBounds(1920, 1080);
  EXPECT_EQ(B.Left, 815);
  EXPECT_EQ(B.Top, 483);
  EXPECT_EQ(B.Width, 290);
  EXPECT_EQ(B.Height, 114);
}

TEST(GraphHelpers, TrayBarsOnASmallIcon) {
  // A 16-pixel icon: 12 rows inside the frame, 4 thick segments or 6 thin ones.
  TTrayBars Thick = TrayBarsLayout(16, 16, giThickBars, 500, 1000, 1000, 1000);
  EXPECT_EQ(Thick.Inner, (TRect{2, 2, 14, 14}));
  EXPECT_EQ(Thick.Segments, 4);
  ASSERT_EQ(Thick.In.size(), 2u);  // half the maximum
  EXPECT_EQ(Thick.In[0], (TRect{2, 12, 7, 14}));
  EXPECT_EQ(Thick.In[1], (TRect{2, 9, 7, 11}));
  ASSERT_EQ(Thick.Out.size(), 4u);
  EXPECT_EQ(Thick.Out[3], (TRect{8, 3, 14, 5}));
  TTrayBars Thin = TrayBarsLayout(16, 16, giThinBars, 5000, 1000, 0, 0);
  EXPECT_EQ(Thin.Segments, 6);
  EXPECT_EQ(Thin.In.size(), 6u);  // beyond the maximum: all, never more
  EXPECT_EQ(Thin.In[5], (TRect{2, 3, 7, 4}));
  EXPECT_TRUE(Thin.Out.empty());  // no maximum yet: nothing lights
  EXPECT_THROW(TrayBarsLayout(16, 16, giHistogram, 1, 1, 1, 1), EAssertionFailed);
  EXPECT_EQ(TrayBarsLayout(3, 3, giThinBars, 1, 1, 1, 1).Segments, 0);
}

TEST(GraphHelpers, LitSegmentsRoundHalfToEven) {
  EXPECT_EQ(LitSegments(125, 1000, 4), 0);   // 0.5
  EXPECT_EQ(LitSegments(375, 1000, 4), 2);   // 1.5
  EXPECT_EQ(LitSegments(625, 1000, 4), 2);   // 2.5
  EXPECT_EQ(LitSegments(700, 1000, 4), 3);
  EXPECT_EQ(LitSegments(UINT64_MAX, 1, 4), 4);
  EXPECT_EQ(LitSegments(UINT64_MAX - 1, UINT64_MAX, 6), 6);
}
