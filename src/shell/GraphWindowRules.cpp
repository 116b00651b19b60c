/*
 * Works out the graph window's scrolling, opacity, fading, layout and snapping from plain
 * arguments, keeping nothing between calls. DecideFade picks a target alpha, and FadeSteps can
 * list the values leading to such a target. The caller applies the results to the window.
 */
#include "shell/GraphWindowRules.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>

int GraphKeyScroll(TGraphKey Key, bool LeftToRight) {
  int Back = 0;  // seconds back in time with the newest sample on the right
  switch (Key) {
    case gkPageUp: Back = 60; break;
    case gkPageDown: Back = -60; break;
    case gkLeft: Back = 10; break;
    case gkRight: Back = -10; break;
  }
  return LeftToRight ? -Back : Back;
}

int32_t StepOpacityPercent(int32_t Percent, int Direction) {
  // Added in 64 bits, so an extreme stored percentage cannot overflow before it is clamped.
  const int64_t P = int64_t(Percent) + (Direction > 0 ? 10 : -10);
  return static_cast<int32_t>(P < 0 ? 0 : P > 100 ? 100 : P);
}

std::vector<uint8_t> FadeSteps(uint8_t From, uint8_t To) {
  // About five steps: 255 to 25 gives 46, so 209, 163, 117, 71, 25. The step is at least 1, or the
  // loops below would not end; equal ends give an empty list.
  int D = static_cast<int>(std::lround(std::abs(From - To) / 5.0));
  if (D < 2) D = 1;
  std::vector<uint8_t> R;
  int A = From;
  if (A > To) {
    while (A > To) R.push_back(static_cast<uint8_t>(A = A - D < 0 ? 0 : A - D));
  } else {
    while (A < To) R.push_back(static_cast<uint8_t>(A = A + D > 255 ? 255 : A + D));
  }
  return R;
}

TFadeDecision DecideFade(bool Shown, bool AlphaBlend, bool ClickThrough, bool FadeClickThrough, bool MouseInside,
                         uint8_t StoredAlpha) {
  if (!Shown || !AlphaBlend) return {};
  // Without fading the stored alpha is set at once.
  if (!ClickThrough || !FadeClickThrough) return {TFadeDecision::fkSetStored, StoredAlpha};
  const uint8_t Faded = static_cast<uint8_t>(std::lround(StoredAlpha * 0.1));
  return {TFadeDecision::fkFadeTo, MouseInside ? Faded : StoredAlpha};
}

TGraphLayout GraphFormLayout(int ClientWidth, int ClientHeight, bool InfoShown, int InfoWidth, bool BarsShown,
                             int BarsWidth) {
  TGraphLayout L;
  int Left = 0, Right = ClientWidth;
  if (InfoShown) {
    // The info panel takes its width first and the bars share what is left. With 100 pixels, info
    // 80 and bars 40, the bars get 80 to 100 and the graph is empty.
    L.Info = {0, 0, std::min(InfoWidth, Right), ClientHeight};
    Left = L.Info.Right;
  }
  if (BarsShown) {
    L.Bars = {std::max(Left, Right - BarsWidth), 0, Right, ClientHeight};
    Right = L.Bars.Left;
  }
  L.Graph = {Left, 0, Right, ClientHeight};
  return L;
}

void BarPanelBarRects(int Width, int Height, TRect& In, TRect& Out) {
  // A width of 41 gives bars of 18, at 0 to 18 and 23 to 41.
  const int W = std::max(0, Width / 2 - 2);
  In = {0, 0, W, Height};
  Out = {Width - W, 0, Width, Height};
}

void SnapToEdges(int& Left, int& Top, int Width, int Height, const TScreenInfo& Screen, int Distance) {
  auto Near = [Distance](int A, int B) { return std::abs(A - B) <= Distance; };
  // Left and Top change in place, so a later monitor is compared with the position already
  // snapped.
  for (const auto& M : Screen.Monitors) {
    // Only the monitors the window lies over or beside.
    if (Left > M.Left + M.Width + Distance || Left + Width < M.Left - Distance) continue;
    if (Top > M.Top + M.Height + Distance || Top + Height < M.Top - Distance) continue;
    // The left edge is tried first and wins when both edges are near.
    if (Near(Left, M.Left)) Left = M.Left;
    else if (Near(Left + Width, M.Left + M.Width)) Left = M.Left + M.Width - Width;
    if (Near(Top, M.Top)) Top = M.Top;
    else if (Near(Top + Height, M.Top + M.Height)) Top = M.Top + M.Height - Height;
  }
}
