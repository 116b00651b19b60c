#pragma once
// From the settings to the graph controls and the graph window: the unit texts and options of any
// graph control (the graph window's, the tray's, the statistics window's) and how the graph window
// looks. GUI thread only (it reads the settings).
#include <cstdint>
#include <optional>

#include "ui/CustomHistogram.h"

// Unit suffixes and the in/out and time labels, translated.
void SetHistogramUnits(TCustomHistogram& H);
// Colours, unit, gradient, rate format, averaging, font size, scale and line options. A control
// tagged 1 (the hourly graph) keeps its own line options.
void ApplyHistogramSettings(TCustomHistogram& H);

// Opacity in percent to an alpha value, truncated.
uint8_t OpacityToAlpha(int32_t Percent);

enum TGraphFrame : uint8_t { gfFrameless, gfCaption, gfThinFrame };

struct TGraphAppearance {
  bool StayOnTop = false;
  TGraphFrame Frame = gfCaption;
  std::optional<uint8_t> Opacity;  // none: opaque
  bool ClickThrough = false;
  bool Sticky = false;
  bool InfoPanel = false;
  bool Bars = false;
  bool MonochromeLabels = false;
  bool operator==(const TGraphAppearance&) const = default;
};
TGraphAppearance GraphAppearance();
