/*
 * Copies the global settings into a histogram control or into a TGraphAppearance value.
 * SetHistogramUnits sets the texts and ApplyHistogramSettings the colours, numbers and options;
 * both read Unit and neither calls the other, so a change of unit needs both calls.
 * GraphAppearance touches no window: it returns a value that can be compared with an earlier one.
 */
#include "shell/GraphSettings.h"

#include "common/Exceptions.h"
#include "common/Language.h"
#include "engine/Settings.h"

void SetHistogramUnits(TCustomHistogram& H) {
  if (ShowUnitOnGraph) {
    TFX_ASSERT(Unit == 0 || Unit == 1);
    static const char* const Bytes[] = {"bytes", "KB", "MB", "GB"};
    static const char* const Bits[] = {"bit", "kbit", "Mbit", "Gbit"};
    // Both tables share one order, base unit to giga, so one index serves either.
    const char* const* Names = Unit == 0 ? Bytes : Bits;
    const std::string PerSecond = Translate("/s");
    H.SetBScale(Translate(Names[0]) + PerSecond);
    H.SetKScale(Translate(Names[1]) + PerSecond);
    H.SetMScale(Translate(Names[2]) + PerSecond);
    H.SetGScale(Translate(Names[3]) + PerSecond);
  } else {
    H.SetBScale("");
    H.SetKScale(Translate("K"));
    H.SetMScale(Translate("M"));
    H.SetGScale(Translate("G"));
  }
  H.SetLabelIn(Translate("D"));
  H.SetLabelOut(Translate("U"));
  H.SecLabel = Translate("s");
  H.MinLabel = Translate("min");
  H.HourLabel = Translate("h");
}

void ApplyHistogramSettings(TCustomHistogram& H) {
  H.SetBackColor(static_cast<TColor>(ColorBack));
  H.SetColorIn(static_cast<TColor>(ColorDataIn));
  H.SetColorOut(static_cast<TColor>(ColorDataOut));
  H.SetColorBoth(static_cast<TColor>(ColorDataBoth));
  H.SetFrameColor(static_cast<TColor>(ColorDataFrame));
  H.SetTextColor(static_cast<TColor>(ColorDataText));
  H.SetTickColor(LightenColor(static_cast<TColor>(ColorDataText), 40));
  H.SetMeasurementUnit(Unit == 1 ? muBits : muBytes);
  H.SetEnableGradient(EnableGradient);
  H.SetGradColor(static_cast<TColor>(GradientColor));
  // The stored number is checked before the cast, so one beyond the enum becomes automatic format.
  H.SetRateFormat(static_cast<TRateFormat>(RateUnit <= rfGiga ? RateUnit : uint8_t(rfAuto)));
  H.MaxMeanSamples = MaxMeanSamples;
  // The font is copied and put back, so only its size changes.
  TFontSpec F = H.Font();
  F.Size = FontSize;
  H.SetFont(F);
  H.Logarithmic = LogScale;
  if (H.Tag != 1) {
    H.SetLineType(static_cast<TLineType>(LineType <= ltNumeric ? LineType : uint8_t(ltBars)));
    H.SetLineStep(LineStep);
    H.SetLineWidth(GraphLineWidth);
  }
}

uint8_t OpacityToAlpha(int32_t Percent) {
  const int32_t P = Percent < 0 ? 0 : Percent > 100 ? 100 : Percent;
  // 50 percent gives 127.5 and so 127; 100 percent gives 255.
  return static_cast<uint8_t>(P * 255 / 100.0);
}

TGraphAppearance GraphAppearance() {
  TGraphAppearance A;
  A.StayOnTop = StayOnTop;
  // Frameless wins over the caption setting.
  A.Frame = FramelessWindowGraph ? gfFrameless : EnableCaption ? gfCaption : gfThinFrame;
  // With transparency off, Opacity stays empty instead of becoming 255.
  if (EnableTransparent) A.Opacity = OpacityToAlpha(TransparentValue);
  // Clicks pass through only while transparency is on too.
  A.ClickThrough = EnableClickThrough && EnableTransparent;
  A.Sticky = Sticky;
  A.InfoPanel = GraphSummaryEnabled;
  A.Bars = AnimatedBars;
  A.MonochromeLabels = MonochromeGraphLabels;
  return A;
}
