/*
 * Checks the arithmetic and decisions behind the graph window: key scrolling, opacity, fading,
 * layout and snapping. The functions take plain numbers and rectangles, so no window is needed.
 * SnapToEdges changes the position passed to it, and BarPanelBarRects fills two rectangles; the
 * others return their result.
 */
#include <gtest/gtest.h>

#include "shell/GraphWindowRules.h"

TEST(GraphKeys, KeysTowardTheOlderSideScrollBackInTime) {
  struct Case {
    TGraphKey Key;
    // Positive values scroll back in time. Swapping the newest side flips the sign for all four
    // keys, paging included.
    int NewestRight, NewestLeft;
  } Cases[] = {{gkPageUp, 60, -60}, {gkPageDown, -60, 60}, {gkLeft, 10, -10}, {gkRight, -10, 10}};
  for (const auto& C : Cases) {
    EXPECT_EQ(GraphKeyScroll(C.Key, false), C.NewestRight) << int(C.Key);
    EXPECT_EQ(GraphKeyScroll(C.Key, true), C.NewestLeft) << int(C.Key);
  }
}

TEST(GraphKeys, OpacityStepsByTenWithinAPercent) {
  // 95 + 10 would be 105, so the step stops at 100; likewise 5 - 10 stops at 0.
  EXPECT_EQ(StepOpacityPercent(95, 1), 100);
  EXPECT_EQ(StepOpacityPercent(100, 1), 100);
  EXPECT_EQ(StepOpacityPercent(50, -1), 40);
  EXPECT_EQ(StepOpacityPercent(5, -1), 0);
}

TEST(GraphFade, FadesInFifthsAndSettlesOnTheNextCheck) {
  // A fifth of the distance 114 is 22.8 and the steps are 23, so the fifth lands on 12, one past
  // the target. The next call, from 12, makes the single step to 13.
  EXPECT_EQ(FadeSteps(127, 13), (std::vector<uint8_t>{104, 81, 58, 35, 12}));
  EXPECT_EQ(FadeSteps(12, 13), (std::vector<uint8_t>{13}));
  EXPECT_EQ(FadeSteps(13, 127), (std::vector<uint8_t>{36, 59, 82, 105, 128}));
  EXPECT_TRUE(FadeSteps(50, 50).empty());
  // Never past the ends of the alpha range.
  EXPECT_EQ(FadeSteps(3, 0), (std::vector<uint8_t>{2, 1, 0}));
  EXPECT_EQ(FadeSteps(250, 255).back(), 255);
}

TEST(GraphFade, OnlyAShownTranslucentClickThroughWindowFades) {
  using D = TFadeDecision;
  // A default decision means that the opacity is left alone.
  EXPECT_EQ(DecideFade(false, true, true, true, true, 127), D{});
  EXPECT_EQ(DecideFade(true, false, true, true, true, 127), D{});
  // Click-through or fading switched off: back to the stored opacity at once.
  EXPECT_EQ(DecideFade(true, true, false, true, true, 127), (D{D::fkSetStored, 127}));
  EXPECT_EQ(DecideFade(true, true, true, false, true, 127), (D{D::fkSetStored, 127}));
  // The fifth argument picks the target: 13 when true, the stored 127 when false.
  EXPECT_EQ(DecideFade(true, true, true, true, true, 127), (D{D::fkFadeTo, 13}));
  EXPECT_EQ(DecideFade(true, true, true, true, false, 127), (D{D::fkFadeTo, 127}));
}

TEST(GraphLayout, PanelsAtTheSidesAndTheGraphBetween) {
  TGraphLayout L = GraphFormLayout(280, 88, true, 100, true, 30);
  EXPECT_EQ(L.Info, (TRect{0, 0, 100, 88}));
  EXPECT_EQ(L.Graph, (TRect{100, 0, 250, 88}));
  EXPECT_EQ(L.Bars, (TRect{250, 0, 280, 88}));
  L = GraphFormLayout(280, 88, false, 100, false, 30);
  EXPECT_EQ(L.Graph, (TRect{0, 0, 280, 88}));
  EXPECT_EQ(L.Info, TRect{});
  // A window narrower than its panels leaves the graph no room, never a negative one.
  L = GraphFormLayout(110, 50, true, 100, true, 30);
  // The info panel keeps its 100, and the bars get the remaining 10 instead of 30.
  EXPECT_EQ(L.Bars, (TRect{100, 0, 110, 50}));
  EXPECT_EQ(L.Graph.Width(), 0);

  TRect In, Out;
  BarPanelBarRects(30, 88, In, Out);
  // Two bars of 13 with a gap of 4 fill the width of 30.
  EXPECT_EQ(In, (TRect{0, 0, 13, 88}));
  EXPECT_EQ(Out, (TRect{17, 0, 30, 88}));
}

TEST(GraphSnap, MovesOntoAMonitorEdgeWithinTheDistance) {
  // Monitors are given as left, top, width and height, so the second ends at x 3200 and y 1024.
  const TScreenInfo Two{1920, 1080, {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}};
  int L = 7, T = 500;
  SnapToEdges(L, T, 290, 114, Two, 10);
  EXPECT_EQ(L, 0);
  EXPECT_EQ(T, 500);
  L = 1920 - 290 + 9, T = 1080 - 114 - 10;  // right and bottom edges of the first monitor
  // The right edge is at 1929, 9 past 1920, and the bottom at 1070, exactly 10 short of 1080: both
  // snap, so the distance itself still counts.
  SnapToEdges(L, T, 290, 114, Two, 10);
  EXPECT_EQ(L, 1630);
  EXPECT_EQ(T, 966);
  L = 1500, T = 11;
  SnapToEdges(L, T, 290, 114, Two, 10);
  EXPECT_EQ(L, 1500);
  // 11 is one more than the distance, so the top stays.
  EXPECT_EQ(T, 11);
  // The second monitor's edges count too.
  L = 3200 - 290 - 4, T = 1024 - 114 + 3;
  SnapToEdges(L, T, 290, 114, Two, 10);
  EXPECT_EQ(L, 2910);
  EXPECT_EQ(T, 910);
}
