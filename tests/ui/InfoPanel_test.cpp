/*
 * Checks how a panel sizes itself to its text and splits that text into lines, using a panel whose
 * text measurement does not depend on a font.
 */
#include <gtest/gtest.h>

#include "ui/InfoPanel.h"

namespace {
// Every character is 5 pixels wide.
struct TFixedWidthPanel : TCustomInfoPanel {
  int TextWidth(const std::string& Text) const override { return static_cast<int>(Text.size()) * 5; }
};
}  // namespace

TEST(InfoPanel, WidthFollowsTheWidestLineUnlessItIsCloseEnough) {
  TFixedWidthPanel P;
  int Repaints = 0;
  P.OnInvalidate = [&] { ++Repaints; };
  ASSERT_EQ(P.Width(), 100);
  // The width is the widest line plus 16, and a result at most 10 below or above the current width
  // is dropped.
  P.SetText("short\r\n" + std::string(18, 'x'));  // 90 pixels: 106 is within 10 of 100
  EXPECT_EQ(P.Width(), 100);
  EXPECT_EQ(Repaints, 1);
  P.SetText(std::string(19, 'x') + "\nab");  // 95 pixels: 111
  EXPECT_EQ(P.Width(), 111);
  P.SetText("tiny");  // 36: narrows again
  EXPECT_EQ(P.Width(), 36);
  EXPECT_EQ(TCustomInfoPanel::AutoWidthFor(74, 100), 100);  // 90 is the lower edge
  EXPECT_EQ(TCustomInfoPanel::AutoWidthFor(73, 100), 89);
  EXPECT_EQ(TCustomInfoPanel::AutoWidthFor(104, 100), 120);
}

TEST(InfoPanel, LinesSplitAtEitherLineBreak) {
  TFixedWidthPanel P;
  P.SetText("Today\r\nIn: 1 MB\nOut: 2 MB\r\n");
  EXPECT_EQ(P.Lines(), (std::vector<std::string>{"Today", "In: 1 MB", "Out: 2 MB"}));
  // A trailing break adds no line, yet empty text still counts as one.
  P.SetText("");
  EXPECT_EQ(P.Lines(), (std::vector<std::string>{""}));
}
