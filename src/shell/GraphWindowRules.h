#pragma once
// The graph window's decisions over plain values: scrolling keys, the opacity keys, the fading of a
// click-through window under the mouse, where its parts go and how it snaps to screen edges.
#include <cstdint>
#include <vector>

#include "platform/Screen.h"
#include "ui/Graphics.h"

enum TGraphKey : uint8_t { gkPageUp, gkPageDown, gkLeft, gkRight };
// Seconds to add to the history offset (negative: toward the newest sample). The keys pointing to
// the older side of the graph scroll back in time.
int GraphKeyScroll(TGraphKey Key, bool LeftToRight);

// The opacity percentage after a keypad plus (+1) or minus (-1): steps of 10 within 0..100.
int32_t StepOpacityPercent(int32_t Percent, int Direction);

// The alpha values a fade from From toward To passes, one every 100 ms; the last may pass To by less
// than a step (the next check settles it).
std::vector<uint8_t> FadeSteps(uint8_t From, uint8_t To);

// What the half-second check of a translucent window does.
struct TFadeDecision {
  enum TKind : uint8_t { fkNothing, fkSetStored, fkFadeTo } Kind = fkNothing;
  uint8_t Target = 0;
  bool operator==(const TFadeDecision&) const = default;
};
TFadeDecision DecideFade(bool Shown, bool AlphaBlend, bool ClickThrough, bool FadeClickThrough, bool MouseInside,
                         uint8_t StoredAlpha);

// The graph between the info panel on the left and the bar panel on the right.
struct TGraphLayout {
  TRect Info, Graph, Bars;  // empty when hidden
};
TGraphLayout GraphFormLayout(int ClientWidth, int ClientHeight, bool InfoShown, int InfoWidth, bool BarsShown,
                             int BarsWidth);
// The received bar at the left, the sent bar at the right of a bar panel, each half its width less 2.
void BarPanelBarRects(int Width, int Height, TRect& In, TRect& Out);

// A window of the given place and size moved onto a monitor edge that lies within Distance pixels.
void SnapToEdges(int& Left, int& Top, int Width, int Height, const TScreenInfo& Screen, int Distance);
