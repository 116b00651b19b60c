#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "ui/win32/ALProgressBar.h"
#include "ui/win32/Canvas.h"
#include "ui/win32/InfoPanel.h"

TEST(ALProgressBarPaint, ThreeColourBarFromTheLeftWithItsBorder) {
  TALProgressBar B;
  B.SetSize(102, 10);
  B.SetShowPosText(false);
  B.SetBackgroundColor(0x404040);
  B.SetBorderColor1(0x111111);
  B.SetBorderColor2(0x222222);
  B.SetPosition(50);
  TDIBBitmap Out;
  Out.SetSize(102, 10);
  B.Paint(Out.Canvas(), 0, 0);
  EXPECT_EQ(Out.PixelColor(0, 5), 0x111111u);
  EXPECT_EQ(Out.PixelColor(101, 5), 0x222222u);
  EXPECT_EQ(Out.PixelColor(5, 9), 0x222222u);
  // The image runs over the whole control: green at x 0, yellow at the middle, under the border.
  EXPECT_EQ(Out.PixelColor(1, 5), GradientLineColor(0x008000, 0x00FFFF, 2, 51));
  EXPECT_EQ(Out.PixelColor(50, 5), 0x00FFFFu);
  EXPECT_EQ(Out.PixelColor(51, 5), 0x404040u);  // empty beyond the half
}

TEST(ALProgressBarPaint, ATransparentBarLeavesItsEmptyPartToWhatIsBehind) {
  TALProgressBar B;
  B.SetSize(10, 40);
  B.SetShowBorder(false);
  B.SetShowPosText(false);
  B.SetDirection(pdBottomToTop);
  B.SetBarColorStyle(cs1Color);
  B.SetBarColor1(0x0000FF);
  B.SetPosition(25);
  B.SetTransparent(true);
  TDIBBitmap Out;
  Out.SetSize(20, 50);
  Out.Canvas().FillRect({0, 0, 20, 50}, 0x00AA00);
  B.Paint(Out.Canvas(), 5, 5);
  EXPECT_EQ(Out.PixelColor(6, 44), 0x0000FFu);  // the bottom quarter
  EXPECT_EQ(Out.PixelColor(6, 35), 0x0000FFu);
  EXPECT_EQ(Out.PixelColor(6, 34), 0x00AA00u);  // then the background
  EXPECT_EQ(Out.PixelColor(6, 6), 0x00AA00u);
  B.SetTransparent(false);
  B.SetBackgroundColor(0x777777);
  B.Paint(Out.Canvas(), 5, 5);
  EXPECT_EQ(Out.PixelColor(6, 6), 0x777777u);
}

TEST(InfoPanelPaint, GradientFrameAndTextCutToTheWidth) {
  TInfoPanel P;
  P.SetColors(0xFFFFFF, 0x000000, 0x0000FF, 0x00FF00, true);
  const std::string Long = "Today's traffic is rather long for this panel";
  P.SetText(Long + "\nIn");
  // The panel widens from its first 100 pixels to its longest line in its own font.
  TDIBBitmap Measure;
  Measure.SetSize(1, 1);
  Measure.Canvas().SetFont(P.Font);
  const SIZE Line = Measure.Canvas().TextExtent(Long);
  EXPECT_EQ(P.Width(), TInfoPanel::AutoWidthFor(Line.cx, 100));
  TDIBBitmap Out;
  Out.SetSize(60, 40);
  P.Paint(Out.Canvas(), {0, 0, 60, 40});
  EXPECT_EQ(Out.PixelColor(0, 20), 0x0000FFu);
  EXPECT_EQ(Out.PixelColor(59, 20), 0x0000FFu);
  // From the gradient colour under the top frame line to the back colour above the bottom one.
  const TColor Top = Out.PixelColor(30, 1), Bottom = Out.PixelColor(30, 38);
  EXPECT_EQ(GreenOf(Top), 0xFF);
  EXPECT_LT(RedOf(Top), 16);
  EXPECT_GT(RedOf(Bottom), 240);
  EXPECT_GT(BlueOf(Bottom), 240);
  // The long line stops short of the frame.
  for (int Y = 3; Y < 3 + Line.cy; ++Y) EXPECT_NE(Out.PixelColor(57, Y), 0x000000u) << Y;
}
