/*
 * Does the arithmetic for the graph window and the tray icon, with plain values in and out. Both
 * fixed-scale conversions go through InUnitBase, which reports whether its result counts bits or
 * bytes, and the callers then divide or multiply by 8. For the tray bars, a rate and its maximum
 * go to LitSegments, whose count TrayBarsLayout turns into rectangles. The full-screen rule is the
 * one part that keeps state from one call to the next.
 */
#include "shell/GraphHelpers.h"

#include <cmath>

#include "common/Exceptions.h"

namespace {
// The value in the unit's own base (bytes or bits), and whether that base is bits.
uint64_t InUnitBase(int32_t Value, uint8_t ScaleUnit, bool& Bits) {
  // Widened to 64 bits before multiplying, so the largest value in Mbit, about 2.1e15, still fits.
  const uint64_t V = Value < 0 ? 0 : static_cast<uint64_t>(Value);
  // Relies on the enum listing the byte units before the bit units.
  Bits = ScaleUnit >= fuBit;
  switch (ScaleUnit) {
    case fuBytes:
    case fuBit: return V;
    // Byte units step by 1024, bit units by 1000.
    case fuKB: return V * 1024;
    case fuMB: return V * 1048576;
    case fuKbit: return V * 1000;
    case fuMbit: return V * 1000000;
    default: TFX_ASSERT(false); return 0;
  }
}
}  // namespace

uint64_t FixedScaleBytesPerSec(int32_t Value, uint8_t ScaleUnit) {
  bool Bits = false;
  const uint64_t A = InUnitBase(Value, ScaleUnit, Bits);
  // 1 Mbit gives 1000000 / 8 = 125000; a remainder is dropped, so 7 bits give 0.
  return Bits ? A / 8 : A;
}

uint64_t FixedScaleMaxValue(int32_t Value, uint8_t ScaleUnit, bool GraphShowsBits) {
  bool Bits = false;
  const uint64_t A = InUnitBase(Value, ScaleUnit, Bits);
  if (!Bits && GraphShowsBits) return A * 8;
  if (Bits && !GraphShowsBits) return A / 8;
  return A;
}

uint64_t GetFixedScaleBytesPerSec() { return FixedScaleBytesPerSec(FixedScaleValue, FixedScaleUnit); }
uint64_t GetFixedScaleMaxValue() { return FixedScaleMaxValue(FixedScaleValue, FixedScaleUnit, Unit == 1); }

uint64_t MaxRate(const TCalcMean& Mean) { return FixedScale ? GetFixedScaleBytesPerSec() : Mean.GetMax(); }

bool IsFullScreenWindow(const TForegroundWindow& W, int ScreenWidth, int ScreenHeight) {
  if (!W.Exists || W.ShellOrDesktop) return false;
  if (W.Maximized) return true;
  return W.HasRect && W.Width == ScreenWidth && W.Height == ScreenHeight;
}

TFullScreenGraphRule::TAction TFullScreenGraphRule::Check(bool Enabled, bool FullScreenActive, bool GraphVisible) {
  // Turned off while it had hidden the graph: the graph comes back.
  if (Enabled && FullScreenActive) {
    // The flag is left as it is, so repeated checks still remember who hid the graph.
    if (!GraphVisible) return faNone;
    GraphHiddenByFullScreen = true;
    return faHide;
  }
  if (!GraphHiddenByFullScreen) return faNone;
  GraphHiddenByFullScreen = false;
  return faShowNoActivate;
}

TMinTrackSize GraphMinTrackSize(int FrameHeight, int CaptionHeight, bool EnableCaption, uint8_t GraphLineType) {
  return {80, FrameHeight + (EnableCaption ? CaptionHeight : 0) + (GraphLineType == 2 ? 25 : 50)};
}

TGraphBounds ResetGraphBounds(int ScreenWidth, int ScreenHeight) {
  return {ScreenWidth / 2 - 145, ScreenHeight / 2 - 57, 290, 114};
}

int LitSegments(uint64_t Value, uint64_t Max, int Segments) {
  if (Max == 0 || Segments <= 0) return 0;
  // Beyond the maximum every segment lights; compared first, so the ratio never overflows an int.
  if (Value >= Max) return Segments;
  // A tie goes to the even count: 1 of 2 over 5 segments is 2.5 and lights 2.
  const double K = std::nearbyint(static_cast<double>(Value) / static_cast<double>(Max) * Segments);
  return K >= Segments ? Segments : static_cast<int>(K);
}

TTrayBars TrayBarsLayout(int Width, int Height, uint8_t Style, uint64_t Received, uint64_t MaxIn, uint64_t Sent,
                         uint64_t MaxOut) {
  TFX_ASSERT(Style == giThickBars || Style == giThinBars);
  TTrayBars B;
  B.Inner = {2, 2, Width - 2, Height - 2};
  B.SegmentHeight = Style == giThickBars ? 2 : 1;
  // One empty pixel row separates the segments. A height of 16 leaves 12 inside: 4 thick segments
  // or 6 thin ones.
  const int Step = B.SegmentHeight + 1;
  B.Segments = B.Inner.Height() > 0 ? B.Inner.Height() / Step : 0;
  auto Column = [&](std::vector<TRect>& Out, int Lit, int X0, int X1) {
    for (int I = 1; I <= Lit; ++I) {
      // Y is the excluded bottom edge, counted upward: at height 16 thick segments cover 12 to 14,
      // then 9 to 11.
      const int Y = B.Inner.Bottom - Step * (I - 1);
      Out.push_back({X0, Y - B.SegmentHeight, X1, Y});
    }
  };
  Column(B.In, LitSegments(Received, MaxIn, B.Segments), B.Inner.Left, B.Inner.Left + 5);
  Column(B.Out, LitSegments(Sent, MaxOut, B.Segments), B.Inner.Right - 6, B.Inner.Right);
  return B;
}
