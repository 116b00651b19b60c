#include "stats/UsageChart.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "common/Exceptions.h"

namespace {

// Must stay wider than the 49 pixels of a caption rectangle, or neighbouring captions overlap.
constexpr int ColumnWidth = 50;
constexpr int PlotTopY = 10;

// Round half to even, saturated to the unsigned 64-bit range.
uint64_t RoundToU64(double V) {
  V = std::nearbyint(V);
  // Written as a negation so that NaN also gives 0. The bound below is 2^64: converting a double
  // that large to uint64_t is undefined.
  if (!(V > 0)) return 0;
  if (V >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(V);
}

uint64_t SaturatedSum(uint64_t A, uint64_t B) {
  return A > std::numeric_limits<uint64_t>::max() - B ? std::numeric_limits<uint64_t>::max() : A + B;
}

int RoundToInt(double V) {
  V = std::nearbyint(V);
  if (V >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (V <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(V);
}

// Scales by Numerator / Denominator once per three decades above the hundreds; the decade count is
// taken from the value passed in.
uint64_t Rescale(uint64_t Value, double Numerator, double Denominator) {
  if (Value == 0) return 0;
  // N is 3 for 1024, so UsageDisplayValue scales once and gives 1000; for 1048576 it is 6, and two
  // rounds give 1000000. Values below 1000 are left as they are.
  int N = static_cast<int>(std::log10(static_cast<double>(Value)));
  while (N > 2) {
    Value = RoundToU64(static_cast<double>(Value) * Numerator / Denominator);
    N -= 3;
  }
  return Value;
}

// Value × Num / Den rounded half to even (Den > 0), saturated. Exact integer arithmetic, so one value
// gives one pixel at every call: with the x87 unit's extra precision a double quotient near a tie
// can round either way depending on where the compiler keeps it.
uint64_t MulDivRoundHalfEven(uint64_t Value, uint32_t Num, uint64_t Den) {
  const uint64_t Whole = Value / Den, Rest = Value % Den;
  // Rest × Num / Den one bit of Num at a time, the remainder R always below Den.
  uint64_t Q = 0, R = 0;
  for (int Bit = 31; Bit >= 0; --Bit) {
    Q <<= 1;
    if (R >= Den - R) R -= Den - R, ++Q;
    else R += R;
    if (Num >> Bit & 1) {
      if (R >= Den - Rest) R -= Den - Rest, ++Q;
      else R += Rest;
    }
  }
  if (Num > 0 && Whole > (std::numeric_limits<uint64_t>::max() - Q - 1) / Num) return std::numeric_limits<uint64_t>::max();
  const uint64_t Floor = Whole * Num + Q;
  return R > Den - R || (R == Den - R && (Floor & 1)) ? Floor + 1 : Floor;
}

}  // namespace

int TUsageChartLayout::YOf(uint64_t DisplayValue) const {
  if (Max == 0) return PlotBottom;
  const uint64_t Pixels = MulDivRoundHalfEven(DisplayValue, static_cast<uint32_t>(PlotBottom - PlotTop), Max);
  return PlotBottom - static_cast<int>(std::min<uint64_t>(Pixels, std::numeric_limits<int>::max()));
}

uint64_t TUsageChartSeries::PointValue(int Index) const {
  Assert(Mode <= cmRegular, "UsageChart", 603);
  const TUsageChartPoint& P = Points.at(Index);
  if (Mode == cmRegular) return std::max(P.Received, P.Sent);
  return SaturatedSum(P.Received, P.Sent);
}

uint64_t TUsageChartSeries::MaxValue(int From, int To) const {
  uint64_t M = 0;
  for (int I = From; I <= To && I < static_cast<int>(Points.size()); ++I) M = std::max(M, PointValue(I));
  return M;
}

uint64_t UsageDisplayValue(uint64_t Value) { return Rescale(Value, 1000, 1024); }
uint64_t UsageValueOfDisplay(uint64_t Value) { return Rescale(Value, 1024, 1000); }

// Adding the same amount to each channel, measured from the brightest, keeps them all within 255,
// so none spills into the next byte. Green 128 with red and blue 0 becomes 127, 255, 127.
TColor LightColor(TColor Color) {
  const int R = RedOf(Color), G = GreenOf(Color), B = BlueOf(Color);
  const int Add = 255 - std::max({R, G, B});
  return static_cast<TColor>((R + Add) | (G + Add) << 8 | (B + Add) << 16);
}

void TCustomUsageChart::Invalidate() {
  if (OnInvalidate) OnInvalidate();
}

void TCustomUsageChart::AddPoint(uint64_t Received, uint64_t Sent, const std::string& Caption) {
  FSeries.Points.push_back({Received, Sent, Caption});
  UpdateScrollButtons();
  Invalidate();
}

void TCustomUsageChart::Clear() {
  FSeries.Points.clear();
  UpdateScrollButtons();
  Invalidate();
}

void TCustomUsageChart::AddPlaceholderPoints() {
  static std::mt19937 Random{std::random_device{}()};
  std::uniform_int_distribution<uint64_t> Value(0, 99999);
  for (int I = 0; I < 15; ++I) {
    const uint64_t Received = Value(Random);
    AddPoint(Received, Value(Random), "Sample");
  }
}

// At least 1, so scrolling still moves in a very narrow window. A width of 600 with 60-pixel
// labels leaves 515, which is 10 columns.
int TCustomUsageChart::PageSize() const { return std::max(1, (FClientWidth - FLabelWidth - 25) / ColumnWidth); }

int TCustomUsageChart::FirstVisible() const { return std::clamp(FFirstIndex, 0, std::max(0, Count() - 1)); }

int TCustomUsageChart::LastVisible() const {
  const int64_t Last = static_cast<int64_t>(FirstVisible()) + PageSize() - 1;
  return static_cast<int>(std::clamp<int64_t>(Last, 0, std::max(0, Count() - 1)));
}

void TCustomUsageChart::ScrollLeft() {
  // The 64-bit arithmetic and the limit keep the unclamped index from overflowing.
  FFirstIndex = static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(FFirstIndex) - PageSize(), INT32_MIN));
  UpdateScrollButtons();
  Invalidate();
}

void TCustomUsageChart::ScrollRight() {
  FFirstIndex = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(FFirstIndex) + PageSize(), INT32_MAX));
  UpdateScrollButtons();
  Invalidate();
}

void TCustomUsageChart::UpdateScrollButtons() {
  if (!OnScrollButtons) return;
  // With 12 points and a page of 10, the right button is enabled at index 0 (11 >= 10) and
  // disabled at index 10.
  OnScrollButtons(FirstVisible() > 0, Count() - 1 >= FirstVisible() + PageSize());
}

void TCustomUsageChart::SetClientSize(int Width, int Height) {
  FClientWidth = Width;
  FClientHeight = Height;
  UpdateScrollButtons();
}

void TCustomUsageChart::SetMode(uint8_t Value) {
  FMode = Value;
  // PointValue reads this copy; if it differed from FMode, the scale would not suit the bars.
  FSeries.Mode = Value;
  Invalidate();
}

// A rough 6 pixels per byte of text, for use without a font; a derived class can measure properly.
int TCustomUsageChart::TextWidth(const std::string& Text) const { return static_cast<int>(Text.size()) * 6; }

std::string TCustomUsageChart::LabelText(uint64_t Value) const {
  std::string Text = std::to_string(Value);
  if (OnFormatValue) OnFormatValue(Value, Text);
  return Text;
}

TUsageChartLayout TCustomUsageChart::Layout(int TextHeight, int CaptionSpace) {
  TUsageChartLayout L;
  L.PlotBottom = FClientHeight - CaptionSpace;
  if (FSeries.Points.empty()) return L;
  L.Empty = false;
  const int H = L.PlotBottom - L.PlotTop;
  Assert(H > 0, "UsageChart", 379);

  uint64_t M = FSeries.MaxValue(FirstVisible(), LastVisible());
  uint64_t Step = 0;
  int64_t Ticks = 0;
  if (M > 0) {
    const int Gap = RoundToInt(1.5 * TextHeight);
    Ticks = Gap > 0 ? H / Gap : 0;
    if (Ticks > 0) {
      const double R = static_cast<double>(M) / static_cast<double>(Ticks);
      const double P = std::pow(10.0, std::ceil(std::log10(R) - 1));
      // A maximum below half the tick count would round the step to 0 and label every line 0;
      // one byte a line is the finest grid.
      Step = std::max<uint64_t>(1, RoundToU64(std::ceil(R / P) * P));
      Ticks = static_cast<int64_t>(M / Step + (M % Step != 0 ? 1 : 0));
      const uint64_t T = static_cast<uint64_t>(Ticks);
      M = Step > std::numeric_limits<uint64_t>::max() / T ? std::numeric_limits<uint64_t>::max() : Step * T;
    }
  }
  L.Max = M;
  L.Step = Step;
  L.Ticks = static_cast<int>(Ticks);
  FLabelWidth = TextWidth(LabelText(M));
  L.AxisX = FLabelWidth + 25;
  for (int64_t I = 1; I <= Ticks; ++I) {
    const uint64_t Value = Step * static_cast<uint64_t>(I);
    const int Y = L.YOf(Value);
    L.GridLines.push_back({Y, LabelText(UsageValueOfDisplay(Value)), 10, Y - TextHeight / 2});
  }

  const int X0 = FLabelWidth + 30;
  const int Bottom = L.PlotBottom;
  for (int I = FirstVisible(), K = 0; I <= LastVisible(); ++I, ++K) {
    const TUsageChartPoint& P = FSeries.Points[I];
    TUsageChartColumn C;
    C.Index = I;
    C.X = X0 + ColumnWidth * K;
    const uint64_t DR = UsageDisplayValue(P.Received), DS = UsageDisplayValue(P.Sent);
    if (FMode == cmStacked) {
      // The sent bar's top is the y of the stack's sum, not of two rounded heights added up.
      const int ReceivedTop = L.YOf(DR);
      C.Received = {C.X, ReceivedTop, C.X + 25, Bottom};
      C.Sent = {C.X, L.YOf(SaturatedSum(DR, DS)), C.X + 25, ReceivedTop};
      C.CentreLineX = C.X + 12;
    } else {
      C.Received = {C.X, L.YOf(DR), C.X + 12, Bottom};
      C.Sent = {C.X + 12, L.YOf(DS), C.X + 24, Bottom};
      C.CentreLineX = -1;
    }
    C.CaptionRect = {C.X - 12, Bottom + 5, C.X + 37, FClientHeight};
    L.Columns.push_back(C);
  }
  return L;
}
