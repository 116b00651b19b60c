/*
 * Checks a progress bar through its state and geometry, without drawing it. Position, range,
 * direction and border determine the filled length and the empty rectangle, while the gradient
 * functions work out colours independently of any bar. Repaint requests are counted through
 * OnInvalidate, and a separate stale flag tells whether the bar's image has to be built again.
 */
#include <gtest/gtest.h>

#include "common/Exceptions.h"
#include "ui/ProgressBar.h"

namespace {
struct TCountingBar : TCustomALProgressBar {
  TCountingBar() {
    OnInvalidate = [this] { ++Repaints; };
  }
  int Repaints = 0;
};
}  // namespace

// The limit is applied before the comparison, so 600 after 150 is no change: both mean 100. The
// four repaints are those for 40, 150, SetMin and the final 5, which is raised to the new minimum
// of 10.
TEST(ProgressBar, PositionOutsideTheRangeIsClampedAndAnUnchangedOneIgnoredKeepingTheBarImage) {
  TCountingBar B;
  // Marks the image as built, so that the later stale checks show the effect of the setters alone.
  B.BarImageBuilt();
  EXPECT_TRUE(B.SetPosition(40));
  EXPECT_EQ(B.Repaints, 1);
  EXPECT_FALSE(B.BarImageStale());  // a position only moves the split
  EXPECT_FALSE(B.SetPosition(40));
  // A rate above the scale fills the bar instead of leaving it where it was.
  EXPECT_TRUE(B.SetPosition(150));
  EXPECT_EQ(B.Position(), 100u);
  EXPECT_FALSE(B.SetPosition(600));
  B.SetMin(10);
  EXPECT_TRUE(B.SetPosition(5));
  EXPECT_EQ(B.Position(), 10u);
  EXPECT_TRUE(B.BarImageStale());  // a range change draws the image again
  EXPECT_EQ(B.Repaints, 4);
}

TEST(ProgressBar, FilledAndEmptyPartsByDirectionAndBorder) {
  struct Case {
    TProgressDirection Direction;
    bool Border;
    uint64_t Min, Max, Position;
    int Filled;
    TRect Empty;
  } Cases[] = {
      // 200 x 20 control: 198 pixels inside the border.
      {pdLeftToRight, true, 0, 100, 50, 99, {100, 1, 199, 19}},
      {pdRightToLeft, true, 0, 100, 50, 99, {1, 1, 100, 19}},
      {pdLeftToRight, false, 0, 100, 25, 50, {50, 0, 200, 20}},
      // At the minimum the bar is empty.
      {pdLeftToRight, false, 20, 100, 20, 0, {0, 0, 200, 20}},
      {pdLeftToRight, false, 0, 100, 100, 200, {200, 0, 200, 20}},
  };
  // Half of the 198 inner pixels is 99, so the empty part starts at 1 + 99 = 100 from the left, or
  // ends at 100 when the bar fills from the right.
  for (const auto& C : Cases) {
    TCustomALProgressBar B;
    B.SetDirection(C.Direction);
    B.SetShowBorder(C.Border);
    B.SetMin(C.Min);
    B.SetMax(C.Max);
    B.SetPosition(C.Position);
    EXPECT_EQ(B.FilledPixels(), C.Filled) << C.Position;
    EXPECT_EQ(B.UnfilledRect(), C.Empty) << C.Position;
  }
  // A vertical bar grows from the bottom: the empty part is at the top.
  TCustomALProgressBar V;
  V.SetSize(13, 88);
  V.SetShowBorder(false);
  V.SetDirection(pdBottomToTop);
  V.SetPosition(25);
  // A quarter of the height of 88 is 22, which leaves rows 0 to 66 empty.
  EXPECT_EQ(V.FilledPixels(), 22);
  EXPECT_EQ(V.UnfilledRect(), (TRect{0, 0, 13, 66}));
  V.SetDirection(pdTopToBottom);
  EXPECT_EQ(V.UnfilledRect(), (TRect{0, 22, 13, 88}));
  // Equal bounds give no bar rather than a division by zero.
  V.SetMax(0);
  EXPECT_EQ(V.FilledPixels(), 0);
}

// The percentage replaces the number, 50 of 200 being 25, and adds no sign of its own; the suffix
// stays as set. Hiding the text wins over showing the prefix alone.
TEST(ProgressBar, PositionTextAsNumberPercentageOrPrefix) {
  TCustomALProgressBar B;
  B.SetMax(200);
  B.SetPosition(50);
  B.SetPosTextPrefix("In ");
  B.SetPosTextSuffix(" B");
  EXPECT_EQ(B.PosText(), "In 50 B");
  B.SetPercentage(true);
  EXPECT_EQ(B.PosText(), "In 25 B");
  B.SetShowPrefixOnly(true);
  EXPECT_EQ(B.PosText(), "In ");
  B.SetShowPosText(false);
  EXPECT_EQ(B.PosText(), "");
}

// Lines count from 1 and both end colours are reached exactly, so the divisor is the count less
// one. A single line has no distance to divide and takes the first colour.
TEST(ProgressBarGradient, LinesRunEvenlyBetweenTheColoursAndCheckTheirIndex) {
  EXPECT_EQ(GradientLineColor(0x000000, 0x0000FF, 1, 6), 0x000000u);
  EXPECT_EQ(GradientLineColor(0x000000, 0x0000FF, 6, 6), 0x0000FFu);
  EXPECT_EQ(GradientLineColor(0x000000, 0x0000FF, 3, 6), 0x000066u);       // 2 x 255 / 5 = 102
  EXPECT_EQ(GradientLineColor(0xFF0000, 0x000000, 2, 3), 0x7F0000u);  // falling: -127.5 rounds to -128
  EXPECT_EQ(GradientLineColor(0x123456, 0xFFFFFF, 1, 1), 0x123456u);
  try {
    GradientLineColor(0, 0, 0, 10);
    FAIL();
  } catch (const Exception& E) {
    EXPECT_STREQ(E.what(), "ColorIndex can't be less than 1 or greater than 10");
  }
  EXPECT_THROW(GradientLineColor(0, 0, 11, 10), Exception);
}

// A part holds its start, its length and its two colours. With an odd length the second part takes
// the spare line, so 11 splits into 5 and 6. Bars that fill leftward or upward list the colours in
// reverse, because parts are laid out from the left or top. One colour needs no parts.
TEST(ProgressBarGradient, TheFullEndOfAThreeColourBarIsAlwaysTheThirdColour) {
  constexpr TColor A = 1, B = 2, C = 3;
  using P = std::vector<TGradientPart>;
  EXPECT_EQ(GradientParts(pdLeftToRight, cs3Colors, A, B, C, 11), (P{{0, 5, A, B}, {5, 6, B, C}}));
  EXPECT_EQ(GradientParts(pdTopToBottom, cs3Colors, A, B, C, 10), (P{{0, 5, A, B}, {5, 5, B, C}}));
  EXPECT_EQ(GradientParts(pdRightToLeft, cs3Colors, A, B, C, 10), (P{{0, 5, C, B}, {5, 5, B, A}}));
  EXPECT_EQ(GradientParts(pdBottomToTop, cs3Colors, A, B, C, 10), (P{{0, 5, C, B}, {5, 5, B, A}}));
  EXPECT_EQ(GradientParts(pdLeftToRight, cs2Colors, A, B, C, 10), (P{{0, 10, A, B}}));
  EXPECT_EQ(GradientParts(pdBottomToTop, cs2Colors, A, B, C, 10), (P{{0, 10, B, A}}));
  EXPECT_TRUE(GradientParts(pdLeftToRight, cs1Color, A, B, C, 10).empty());
}
