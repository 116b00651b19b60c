/*
 * Checks how the global settings turn into histogram options and into the look of the graph
 * window. SetHistogramUnits and ApplyHistogramSettings write into the histogram they are given, so
 * a changed setting shows only after another call, while GraphAppearance builds a new result from
 * the settings each time. The opacity conversion is tested alone, on plain numbers.
 */
#include <gtest/gtest.h>

#include "common/Exceptions.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "shell/GraphSettings.h"

namespace {
struct TPlainHistogram : TCustomHistogram {
  // Six units per character, so text widths do not depend on a font or a device.
  int TextWidth(const std::string& Text) const override { return static_cast<int>(Text.size()) * 6; }
};

class GraphSettings : public ::testing::Test {
protected:
  GraphSettings() { ResetSettingsToDefaults(); }
  // The settings are globals that outlive the test; the destructor restores them even when an
  // assertion ends the test early.
  ~GraphSettings() override { ResetSettingsToDefaults(); }
  TPlainHistogram H;
};
}  // namespace

TEST_F(GraphSettings, UnitTextsInBytesBitsOrLettersOnly) {
  ShowUnitOnGraph = true;
  Unit = 0;
  SetHistogramUnits(H);
  EXPECT_EQ(H.BScale(), "bytes/s");
  EXPECT_EQ(H.KScale(), "KB/s");
  EXPECT_EQ(H.GScale(), "GB/s");
  Unit = 1;
  SetHistogramUnits(H);
  EXPECT_EQ(H.BScale(), "bit/s");
  EXPECT_EQ(H.MScale(), "Mbit/s");
  ShowUnitOnGraph = false;
  SetHistogramUnits(H);
  EXPECT_EQ(H.BScale(), "");
  EXPECT_EQ(H.KScale(), "K");
  EXPECT_EQ(H.GScale(), "G");
  EXPECT_EQ(H.LabelIn(), "D");
  EXPECT_EQ(H.LabelOut(), "U");
  EXPECT_EQ(H.MinLabel, "min");
  // Another unit is a broken setting, caught rather than shown as bits.
  ShowUnitOnGraph = true;
  Unit = 2;
  EXPECT_THROW(SetHistogramUnits(H), EAssertionFailed);
}

TEST_F(GraphSettings, OptionsComeFromTheSettingsAndTheHourlyGraphKeepsItsLines) {
  ColorBack = 0x010203;
  ColorDataText = 0x000000;
  ColorDataIn = 0x0000FF;
  Unit = 1;
  RateUnit = 2;
  FontSize = 11;
  LogScale = true;
  LineType = 1;
  LineStep = 7;
  GraphLineWidth = 3;
  ApplyHistogramSettings(H);
  EXPECT_EQ(H.BackColor(), 0x010203u);
  EXPECT_EQ(H.ColorIn(), 0x0000FFu);
  // In each channel 0.4 * 255 = 102, which is 0x66.
  EXPECT_EQ(H.TickColor(), 0x666666u);  // 40 % of the way from black to white
  EXPECT_EQ(H.MeasurementUnit(), muBits);
  EXPECT_EQ(H.RateFormat(), rfMega);
  EXPECT_EQ(H.Font().Size, 11);
  EXPECT_TRUE(H.Logarithmic);
  EXPECT_EQ(H.LineType(), ltPolyLine);
  EXPECT_EQ(H.LineStep(), 7);
  EXPECT_EQ(H.LineWidth(), 3);

  TPlainHistogram Hourly;
  // Tag 1 marks the hourly graph: it stays with bars and width 1 although the settings ask for
  // lines of width 3, but it does take the measurement unit.
  Hourly.Tag = 1;
  ApplyHistogramSettings(Hourly);
  EXPECT_EQ(Hourly.LineType(), ltBars);
  EXPECT_EQ(Hourly.LineWidth(), 1);
  EXPECT_EQ(Hourly.MeasurementUnit(), muBits);
}

TEST_F(GraphSettings, AppearanceOfTheWindow) {
  TGraphAppearance Defaults = GraphAppearance();
  EXPECT_EQ(Defaults.Frame, gfCaption);
  EXPECT_FALSE(Defaults.Opacity);
  FramelessWindowGraph = false;
  EnableCaption = false;
  EXPECT_EQ(GraphAppearance().Frame, gfThinFrame);
  // Frameless wins over the caption when both are on.
  FramelessWindowGraph = true;
  EnableCaption = true;
  EXPECT_EQ(GraphAppearance().Frame, gfFrameless);
  // Click-through needs a translucent window.
  EnableClickThrough = true;
  EnableTransparent = false;
  EXPECT_FALSE(GraphAppearance().ClickThrough);
  EnableTransparent = true;
  TransparentValue = 50;
  const TGraphAppearance A = GraphAppearance();
  EXPECT_TRUE(A.ClickThrough);
  // 50 % of 255 is 127.5, cut to 127.
  EXPECT_EQ(A.Opacity, 127);
  GraphSummaryEnabled = true;
  AnimatedBars = true;
  EXPECT_TRUE(GraphAppearance().InfoPanel);
  EXPECT_TRUE(GraphAppearance().Bars);
}

TEST(GraphOpacity, PercentTruncatesToAlpha) {
  EXPECT_EQ(OpacityToAlpha(100), 255);
  EXPECT_EQ(OpacityToAlpha(95), 242);  // 242.25
  EXPECT_EQ(OpacityToAlpha(1), 2);     // 2.55
  EXPECT_EQ(OpacityToAlpha(0), 0);
  // 300 % would give 765, more than an alpha byte holds, so the result stops at 255.
  EXPECT_EQ(OpacityToAlpha(300), 255);
}
