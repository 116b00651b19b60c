#include "ui/ProgressBar.h"

#include <cmath>

#include "common/Exceptions.h"
#include "ui/HighDPI.h"

TColor GradientLineColor(TColor A, TColor B, int Index, int Count) {
  if (Index < 1 || Index > Count)
    throw Exception("ColorIndex can't be less than 1 or greater than " + std::to_string(Count));
  // A single line has nowhere to go: it is the start colour.
  if (Count == 1) return A;
  auto Channel = [&](int Shift) -> TColor {
    const int From = (A >> Shift) & 0xFF, To = (B >> Shift) & 0xFF;
    // Index - 1 makes the first line exactly A and the last exactly B. From 0 to 255 in three
    // lines, the middle one is 255 × 1 / 2, rounded to 128.
    return static_cast<TColor>(From + MulDivRound(Index - 1, To - From, Count - 1)) << Shift;
  };
  return Channel(0) | Channel(8) | Channel(16);
}

std::vector<TGradientPart> GradientParts(TProgressDirection Direction, TBarColorStyle Style, TColor C1, TColor C2,
                                         TColor C3, int Length) {
  if (Style == cs1Color || Length <= 0) return {};
  // Bars growing from the right or the bottom have their image reversed.
  const bool Reversed = Direction == pdRightToLeft || Direction == pdBottomToTop;
  // Swapping the colours keeps C1 at the end the bar grows from.
  if (Style == cs2Colors) return {Reversed ? TGradientPart{0, Length, C2, C1} : TGradientPart{0, Length, C1, C2}};
  // An odd pixel goes to the second run, so the two always cover the bar: Length 5 gives 2 and 3.
  const int Half = Length / 2;
  if (Reversed) return {{0, Half, C3, C2}, {Half, Length - Half, C2, C1}};
  return {{0, Half, C1, C2}, {Half, Length - Half, C2, C3}};
}

bool TCustomALProgressBar::SetPosition(uint64_t Value) {
  // A value past an end shows a full or empty bar; ignoring it would freeze the bar at its last value.
  if (Value > FMax) Value = FMax;
  if (Value < FMin) Value = FMin;
  if (Value == FPosition) return false;
  FPosition = Value;
  Invalidate();  // the bar image stays: only the split between filled and empty moves
  return true;
}

void TCustomALProgressBar::SetSize(int Width, int Height) {
  if (Width == FWidth && Height == FHeight) return;
  FWidth = Width;
  FHeight = Height;
  FBarImageStale = true;
  Invalidate();
}

int TCustomALProgressBar::BarLength() const {
  // The border takes one pixel at each end; a control smaller than that has length 0, not a
  // negative one.
  const int L = (Horizontal() ? FWidth : FHeight) - (FShowBorder ? 2 : 0);
  return L > 0 ? L : 0;
}

int TCustomALProgressBar::FilledPixels() const {
  if (FPosition <= FMin || FMax == FMin) return 0;
  const uint64_t Range = FMax > FMin ? FMax - FMin : FMin - FMax;
  // Position 50 of 0..100 on the default bar fills 0.5 × 198 = 99 pixels.
  const double F = std::round(static_cast<double>(FPosition - FMin) / static_cast<double>(Range) * BarLength());
  // A position beyond a reversed range would fill more than the bar.
  return F >= BarLength() ? BarLength() : static_cast<int>(F);
}

TRect TCustomALProgressBar::InnerRect() const {
  const int B = FShowBorder ? 1 : 0;
  return {B, B, FWidth - B, FHeight - B};
}

TRect TCustomALProgressBar::UnfilledRect() const {
  TRect R = InnerRect();
  // The edge the bar grows toward stays put and the opposite one moves. With 99 of 198 pixels
  // filled from the left, Right stays 199 and Left becomes 100.
  const int Empty = BarLength() - FilledPixels();
  switch (FDirection) {
    case pdLeftToRight: R.Left = R.Right - Empty; break;
    case pdRightToLeft: R.Right = R.Left + Empty; break;
    case pdBottomToTop: R.Bottom = R.Top + Empty; break;
    case pdTopToBottom: R.Top = R.Bottom - Empty; break;
  }
  return R;
}

std::string TCustomALProgressBar::PosText() const {
  if (!FShowPosText) return {};
  if (FShowPrefixOnly) return FPosTextPrefix;
  if (FPercentage) {
    // A zero Max reads as 0, as the division would give no finite number to round. The percent
    // sign is not added here; it has to come from the suffix.
    const long long P = FMax == 0 ? 0 : std::llround(static_cast<double>(FPosition) / static_cast<double>(FMax) * 100);
    return FPosTextPrefix + std::to_string(P) + FPosTextSuffix;
  }
  return FPosTextPrefix + std::to_string(FPosition) + FPosTextSuffix;
}
