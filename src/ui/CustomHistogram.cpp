/*
 * Keeps two fixed-length stores of samples, newest first, and turns the visible part of them into
 * pixel positions and label texts. The result of ComputeScale feeds SeriesWalk, SeriesYs and
 * GridLines, so one paint has to pass the same scale to all of them, after the graph size and text
 * height are set. Smoothed or raw values come from one helper, which both the automatic maximum
 * and the plotted heights use, so the two agree. Changes to the samples or to an option that goes
 * through a setter end in Invalidate, while the layout methods are const and only read the state.
 */
#include "ui/CustomHistogram.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "common/Exceptions.h"
#include "common/Format.h"
#include "platform/Clock.h"
#include "ui/HighDPI.h"

namespace {

// Index of the oldest stored sample, 43200.
constexpr int LastIndex = HistogramSize - 1;

// Round to nearest, ties to even (the default rounding mode).
int RoundInt(double V) { return static_cast<int>(std::nearbyint(V)); }

uint64_t RoundU64(double V) {
  // Written as a negated test so that NaN also gives 0.
  if (!(V > 0)) return 0;
  // As a double this limit is 2^64 itself, so whatever reaches the cast below fits in 64 bits.
  if (V >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(std::nearbyint(V));
}

// Q = V × Num / Den rounded to nearest with ties to even, in exact integer arithmetic; saturates.
uint64_t ScaleRounded(uint64_t V, uint64_t Num, uint64_t Den) {
  const uint64_t Whole = V / Den, Part = V % Den;  // Part × Num stays far below 2^64
  // Checked before multiplying, since the product itself would wrap.
  if (Whole > (std::numeric_limits<uint64_t>::max() - Den) / Num) return std::numeric_limits<uint64_t>::max();
  uint64_t Q = Whole * Num + Part * Num / Den;
  // The doubled remainder is compared with Den to find the half without fractions. 64 × 125 / 128
  // is 62 remainder 64, doubled exactly 128: a tie, and 62 is even, so it stays 62.
  const uint64_t Rem2 = Part * Num % Den * 2;
  if (Rem2 > Den || (Rem2 == Den && (Q & 1))) ++Q;
  return Q;
}

// How many whole thousands-groups a value has: decimal digits less one, divided by 3.
int ThousandRounds(uint64_t V) {
  // 999 has three digits and gives 0, 1000 gives 1, 1000000 gives 2. Zero has no digits here, and
  // -1 / 3 truncates to 0.
  int Digits = 0;
  for (; V; V /= 10) ++Digits;
  return (Digits - 1) / 3;
}

}  // namespace

// The label margin starts from a fixed guess because TextWidth is pure virtual and cannot be
// called while the base class is being constructed; UpdateLabelMargin measures it later.
TCustomHistogram::TCustomHistogram()
    : FIn(HistogramSize), FOut(HistogramSize), FLabelMargin(ScaleByDPI(35)) {}

void TCustomHistogram::AddSample(uint64_t In, uint64_t Out) {
  // The ranges overlap and move toward higher indexes, so the copy has to run from the end. The
  // oldest sample drops out and slot 0 is freed for the new one.
  std::copy_backward(FIn.begin(), FIn.end() - 1, FIn.end());
  std::copy_backward(FOut.begin(), FOut.end() - 1, FOut.end());
  const uint64_t M = FMeasurementUnit == muBits ? 8 : 1;
  FIn[0] = In * M;
  FOut[0] = Out * M;
  ++FSampleCount;
  Invalidate();
}

void TCustomHistogram::Clear() {
  FSampleCount = 0;
  std::fill(FIn.begin(), FIn.end(), 0);
  std::fill(FOut.begin(), FOut.end(), 0);
  Invalidate();
}

void TCustomHistogram::LoadHistory(std::span<const uint64_t> InValues, std::span<const uint64_t> OutValues) {
  // Clearing first leaves zeros behind a history shorter than the store.
  Clear();
  TFX_ASSERT(InValues.size() == OutValues.size());
  // A history longer than the store keeps its newest part: the newest value goes to index 0.
  const size_t Length = InValues.size();
  const size_t N = std::min<size_t>(Length, HistogramSize);
  const uint64_t M = FMeasurementUnit == muBits ? 8 : 1;
  for (size_t I = 0; I < N; ++I) {
    // The input runs oldest first and the store newest first: with three values, index 0 takes
    // InValues[2].
    FIn[I] = InValues[Length - 1 - I] * M;
    FOut[I] = OutValues[Length - 1 - I] * M;
  }
  // Counts the whole history and not just the part kept, as AddSample would have done; GetAverages
  // caps the count again.
  FSampleCount = static_cast<int32_t>(std::min<size_t>(Length, std::numeric_limits<int32_t>::max()));
  Invalidate();
}

void TCustomHistogram::FillRandom() {
  std::mt19937 Random(std::random_device{}());
  std::uniform_int_distribution<uint64_t> Spread(0, 99999);
  for (int I = 0; I < HistogramSize; ++I) {
    // Written in stored units, so no factor of 8 is applied when the unit is bits.
    FIn[I] = 300000 + Spread(Random);
    FOut[I] = 100000 + Spread(Random);
  }
  FSampleCount = HistogramSize;
  Invalidate();
}

void TCustomHistogram::SetHistoryOffset(int32_t V) {
  if (V == FHistoryOffset) return;
  FHistoryOffset = std::clamp(V, 0, MaxHistoryOffset);
  Invalidate();
}

void TCustomHistogram::IncHistoryOffset(int Seconds) {
  if (FLineType != ltBars && FLineType != ltPolyLine) return;
  // Added in 64 bits so that a large step cannot overflow before the clamp.
  FHistoryOffset = static_cast<int32_t>(std::clamp<int64_t>(int64_t(FHistoryOffset) + Seconds, 0, MaxHistoryOffset));
  Invalidate();
}

void TCustomHistogram::DecHistoryOffset(int Seconds) { IncHistoryOffset(-Seconds); }

void TCustomHistogram::SetMeasurementUnit(TMeasurementUnit V) {
  if (V == FMeasurementUnit) return;
  FMeasurementUnit = V;
  // The kilo has to be set before the margin is measured, because the measured texts are divided
  // by it. The samples are dropped since they carry the old unit's factor.
  FKilo = V == muBits ? 1000 : 1024;
  UpdateLabelMargin();
  Clear();
}

void TCustomHistogram::SetVertTickPeriod(int32_t V) {
  TFX_ASSERT(V >= 0);
  Change(FVertTickPeriod, V);
}

void TCustomHistogram::SetLineStep(int32_t V) {
  // The step serves as a divisor in GetVisibleMax and as the stride of SeriesWalk, so it must not
  // be zero.
  TFX_ASSERT(V > 0);
  Change(FLineStep, V);
}

void TCustomHistogram::SetRateFormat(TRateFormat V) {
  TFX_ASSERT(V <= rfGiga);
  ChangeLabels(FRateFormat, V);
}

void TCustomHistogram::SetGraphSize(int Width, int Height) {
  // Does not invalidate: painting itself calls this, and a repaint request from there would lead
  // to another paint.
  FGraphWidth = std::max(0, Width);
  FGraphHeight = std::max(0, Height);
}

// --- texts ---

std::string TCustomHistogram::RateToText(uint64_t V) const {
  const double K = FKilo;
  double Divisor = 1;
  const std::string* Suffix = nullptr;
  switch (FRateFormat) {
    case rfAuto:
      // The multiple follows the decimal size of the value, whatever the kilo.
      if (V <= 999) break;
      // With a kilo of 1024, 1000 already switches to the K suffix and reads "1.0 K", from 0.98.
      if (V <= 999999) Divisor = K, Suffix = &FKScale;
      else if (V <= 999999999) Divisor = K * K, Suffix = &FMScale;
      else Divisor = K * K * K, Suffix = &FGScale;
      break;
    case rfKilo: Divisor = K, Suffix = &FKScale; break;
    case rfMega: Divisor = K * K, Suffix = &FMScale; break;
    case rfGiga: Divisor = K * K * K, Suffix = &FGScale; break;
    default: TFX_ASSERT(false);
  }
  // Only automatic format with a value up to 999 gets here without a suffix. An empty unit text
  // leaves no trailing blank.
  if (!Suffix) return FBScale.empty() ? Format("%d", V) : Format("%d %s", V, FBScale);
  const double D = double(V) / Divisor;
  if (FNumberOfDecimals > 0) return Format("%." + std::to_string(FNumberOfDecimals) + "f %s", D, *Suffix);
  // With a kilo of 1024, 2048 reads "2.0 K" and 10240 reads "10 K".
  return Format(D < 10 ? "%.1f %s" : "%.0f %s", D, *Suffix);
}

void TCustomHistogram::UpdateLabelMargin() {
  int Widest = 0;
  // These are the largest values of the plain, K and M ranges of the automatic format, which stand
  // in for the widest labels.
  for (uint64_t V : {999ull, 999999ull, 999999999ull}) Widest = std::max(Widest, TextWidth(RateToText(V)));
  FLabelMargin = ScaleByDPI(10) + Widest;
}

void TCustomHistogram::GetAverages(uint64_t& In, uint64_t& Out) const {
  In = Out = 0;
  if (MaxMeanSamples < 1) return;
  // The count keeps going past the store; only the stored samples can be summed.
  const int N = std::min({MaxMeanSamples, FSampleCount, int32_t(HistogramSize)});
  for (int I = 0; I < N; ++I) {
    In += FIn[I];
    Out += FOut[I];
  }
  // The divisor is the whole window even when fewer samples exist, so missing ones count as zero:
  // three samples of 100 in a window of 10 average 30.
  In /= uint64_t(MaxMeanSamples);
  Out /= uint64_t(MaxMeanSamples);
}

std::pair<std::string, std::string> TCustomHistogram::AveragesTexts() const {
  uint64_t In, Out;
  GetAverages(In, Out);
  return {FLabelIn + ": " + RateToText(In), FLabelOut + ": " + RateToText(Out)};
}

std::string TCustomHistogram::HistoryOffsetText() const {
  // 3725 seconds gives "-1 h 2 min 5 s"; leading zero units are left out, and offset 0 gives "-0
  // s".
  const int H = FHistoryOffset / 3600, M = FHistoryOffset % 3600 / 60, S = FHistoryOffset % 60;
  if (H > 0) return Format("-%d %s %d %s %d %s", H, HourLabel, M, MinLabel, S, SecLabel);
  if (M > 0) return Format("-%d %s %d %s", M, MinLabel, S, SecLabel);
  return Format("-%d %s", S, SecLabel);
}

// With a kilo of 1024 the scale is worked out in display units, so that grid lines fall on round
// numbers of the unit shown. The number of rounds is fixed by the starting value.
uint64_t TCustomHistogram::ToDisplayValue(uint64_t V) const {
  if (FKilo == 1000 || V == 0) return V;
  // 2048 has one round and becomes 2000; 1048576 has two and becomes 1024000, then 1000000.
  for (int N = ThousandRounds(V); N > 0; --N) V = ScaleRounded(V, 125, 128);  // × 1000 / 1024
  return V;
}

uint64_t TCustomHistogram::FromDisplayValue(uint64_t V) const {
  if (FKilo == 1000 || V == 0) return V;
  // Undoes ToDisplayValue for values such as 2000, which gives 2048, but not just above a
  // thousands boundary: 1000 is displayed as 977, which has no round left and stays 977.
  for (int N = ThousandRounds(V); N > 0; --N) V = ScaleRounded(V, 128, 125);  // × 1024 / 1000
  return V;
}

// --- scale ---

int TCustomHistogram::PixelStep() const {
  if (FLineType == ltPolyLine) return FLineStep;
  // The numeric type has no columns, so methods that need a step are meant only for bars and
  // polylines.
  TFX_ASSERT(FLineType == ltBars);
  return 1;
}

uint64_t TCustomHistogram::Value(TSeriesKind Series, int Index) const {
  switch (Series) {
    case skIn: return FIn[Index];
    case skOut: return FOut[Index];
    // The part both series cover, which is the smaller of the two.
    case skBoth: return std::min(FIn[Index], FOut[Index]);
  }
  TFX_ASSERT(false);
  return 0;
}

std::vector<uint64_t> TCustomHistogram::ShownValues(TSeriesKind Series, int First, int Last) const {
  std::vector<uint64_t> Values;
  if (Last < First) return Values;
  Values.reserve(size_t(Last - First + 1));
  const int W = SmoothWidth();
  // One running sum slides along the indexes, so a paint costs one pass whatever the window; sums
  // wrap alike whether they are built at once or by steps.
  uint64_t Sum = 0;
  bool Started = false;
  for (int I = First; I <= Last; ++I) {
    // Once a window runs past the oldest sample, so do those of all later indexes; the running sum
    // is therefore never resumed after a gap. The 64-bit sum allows for a very large window.
    if (!FSmooth || int64_t(I) + W > LastIndex) {
      Values.push_back(Value(Series, I));
      continue;
    }
    if (!Started) {
      for (int J = I; J <= I + W; ++J) Sum += Value(Series, J);
      Started = true;
    } else {
      // The window moves one sample toward the past: the newest leaves and an older one enters.
      Sum = Sum - Value(Series, I - 1) + Value(Series, I + W);
    }
    Values.push_back(Sum / uint64_t(W + 1));
  }
  return Values;
}

// Distance from an index to the oldest sample in its window, which holds one sample more. A
// setting of 5 averages five samples; 0 and 1 still average two.
int TCustomHistogram::SmoothWidth() const { return std::max(1, MaxMeanSamples - 1); }

uint64_t TCustomHistogram::GetVisibleMax() const {
  const int P = PixelStep();
  if (FMaxValue != 0) return FMaxValue;
  const int Margin = FEnableGrid ? FLabelMargin : 0;
  // Columns that fit beside the labels, plus two spare steps: width 300, step 5 and margin 35 give
  // 55.
  int Last = std::min((FGraphWidth + 2 * P - Margin) / P + FHistoryOffset, LastIndex);
  // Smoothed, an index whose window leaves the store does not count.
  if (FSmooth) Last = std::min(Last, LastIndex - SmoothWidth());
  uint64_t Max = 0;
  // Both series share one scale, so the larger of their maxima counts.
  for (TSeriesKind Series : {skIn, skOut})
    for (uint64_t V : ShownValues(Series, FHistoryOffset, Last)) Max = std::max(Max, V);
  return Max;
}

TScaleInfo TCustomHistogram::ComputeScale() const {
  TScaleInfo S;
  const int W = FGraphWidth, H = FGraphHeight, TH = FTextHeight, Margin = FLabelMargin;
  TRect& P = S.Plot;
  // Plot edges lie just outside the drawable columns, hence the -1; SeriesWalk starts one pixel
  // inside them.
  P.Left = FEnableGrid && !FLeftToRight ? Margin - 1 : -1;
  P.Top = -1;
  P.Right = FEnableGrid && FLeftToRight ? W - Margin : W;
  // Keeps the same 1.2 text heights free that TimeTicks uses for its label cells; the two must
  // change together.
  P.Bottom = FTimeStamp ? H - RoundInt(1.2 * TH) : H;
  if (FFramedGraph) {
    ++P.Left, ++P.Top, --P.Right, --P.Bottom;
  } else {
    --P.Left, --P.Top;
  }
  // Labels are centred on their lines, so the top one needs half a text height above it.
  P.Top += FEnableGrid ? TH / 2 : 1;
  const int Height = S.PlotHeight();
  uint64_t Max = GetVisibleMax();
  const int RowHeight = RoundInt(1.5 * TH);
  if (Logarithmic) {
    // A maximum of 5000 gives 4 decades, 1000 gives 3, and 0 or 1 gives none.
    S.Decades = Max > 0 ? static_cast<int32_t>(std::ceil(std::log10(double(Max)))) : 0;
    // Cut to whole rows so that the curve and the grid lines share one height: 100 pixels with
    // rows of 18 use 90.
    S.LogHeight = FEnableGrid && RowHeight > 0 ? Height / RowHeight * RowHeight : Height;
    return S;
  }
  if (FEnableGrid && Max > 0 && Height > 0 && RowHeight > 0) {
    S.Rows = uint64_t(Height / RowHeight);
    if (S.Rows > 0) {
      // The step is max / rows rounded up to one significant digit: 347 gives 400, 1001 gives 2000.
      const double G = double(Max) / double(S.Rows);
      const double M = std::pow(10.0, std::ceil(std::log10(G) - 1));
      S.Step = RoundU64(std::ceil(G / M) * M);
      if (S.Step > 0) {
        // The rounded step may need fewer rows. A maximum of 3470 over 10 rows gives step 400,
        // hence 9 rows, and the top of the scale rises to 3600 so that the last line lies on the
        // plot's top.
        S.Rows = Max / S.Step + (Max % S.Step ? 1 : 0);
        Max = S.Rows <= std::numeric_limits<uint64_t>::max() / S.Step ? S.Step * S.Rows : Max;
      }
    }
  }
  // Stays 0 without height or maximum, a case ValueToY handles apart to avoid dividing by zero.
  if (Height > 0) S.UnitsPerPixel = double(Max) / Height;
  return S;
}

int TCustomHistogram::SampleToY(const TScaleInfo& Scale, TSeriesKind Series, int Index) const {
  TFX_ASSERT(Series <= skBoth);
  // An index outside the store lies on the baseline, like a zero sample.
  if (Index < 0 || Index > LastIndex) return Scale.Plot.Bottom - 1;
  return ValueToY(Scale, ShownValues(Series, Index, Index).front());
}

std::vector<int> TCustomHistogram::SeriesYs(const TScaleInfo& Scale, TSeriesKind Series,
                                            const std::vector<TSeriesPoint>& Walk) const {
  TFX_ASSERT(Series <= skBoth);
  std::vector<int> Ys;
  if (Walk.empty()) return Ys;
  // A walk visits consecutive indexes, so one pass gives every value.
  const int First = Walk.front().Index;
  const std::vector<uint64_t> Values = ShownValues(Series, First, Walk.back().Index);
  Ys.reserve(Walk.size());
  for (const TSeriesPoint& P : Walk) Ys.push_back(ValueToY(Scale, Values[size_t(P.Index - First)]));
  return Ys;
}

int TCustomHistogram::ValueToY(const TScaleInfo& Scale, uint64_t V) const {
  const int Bottom = Scale.Plot.Bottom;
  V = ToDisplayValue(V);
  // A bar never leaves the plot, whatever a fixed maximum or a tiny control leaves room for.
  const int Room = std::max(0, Scale.PlotHeight());
  int H;
  if (Logarithmic) {
    if (Scale.Decades == 0) {
      H = 0;
    } else {
      // The logarithm of 1 is 0, which would look like no traffic, so 1 is drawn at a fifth of a
      // decade.
      const double D = V == 0 ? 0 : V == 1 ? 0.2 : std::log10(double(V));
      H = std::min(RoundInt(D / Scale.Decades * Scale.LogHeight), Room);
    }
  } else if (Scale.UnitsPerPixel == 0) {
    // Without a scale, the value itself is taken as a pixel count.
    H = static_cast<int>(std::min<uint64_t>(V, uint64_t(Room)));
  } else {
    // Limited while still a double, since a huge ratio would not fit the int.
    H = static_cast<int>(std::min<double>(std::trunc(double(V) / Scale.UnitsPerPixel), Room));
  }
  return Bottom - H - 1;
}

// --- layout ---

std::vector<TSeriesPoint> TCustomHistogram::SeriesWalk(const TScaleInfo& Scale) const {
  std::vector<TSeriesPoint> Points;
  const int P = PixelStep();
  const int Dir = FLeftToRight ? 1 : -1;
  const int Far = FLeftToRight ? Scale.Plot.Right : Scale.Plot.Left;
  auto Reaches = [&](int X) { return FLeftToRight ? X >= Far : X <= Far; };
  int X = FLeftToRight ? Scale.Plot.Left + 1 : Scale.Plot.Right - 1;
  if (Reaches(X)) return Points;  // no column inside the plot
  for (int I = FHistoryOffset; I <= LastIndex; ++I) {
    // With edges 35 and 299 and a step of 5 running left, the columns are 298, 293 and so on to
    // 38; the next would be 33, so index 53 is put on 35 instead.
    Points.push_back({X, I});
    X += Dir * P;
    if (Reaches(X)) {
      // A wide step ends with one point exactly on the edge.
      if (P >= 2 && I < LastIndex) Points.push_back({Far, I + 1});
      break;
    }
  }
  return Points;
}

std::vector<TGridLine> TCustomHistogram::GridLines(const TScaleInfo& Scale) const {
  std::vector<TGridLine> Lines;
  const int W = FGraphWidth, Margin = FLabelMargin, TH = FTextHeight;
  const int Height = Scale.PlotHeight();
  auto Add = [&](int Y, uint64_t DisplayValue) {
    TGridLine L;
    L.Y = Y;
    L.X0 = FLeftToRight ? 0 : Margin;
    L.X1 = FLeftToRight ? W - Margin : W;
    L.LabelX = FLeftToRight ? W - Margin + ScaleByDPI(5) : ScaleByDPI(5);
    L.LabelTop = Y - TH / 2;
    // Converted back because RateToText divides by the kilo again: 400000 becomes 409600, which
    // reads "400 K" with 1024.
    L.Label = RateToText(FromDisplayValue(DisplayValue));
    Lines.push_back(std::move(L));
  };
  if (!Logarithmic) {
    for (uint64_t I = 1; I <= Scale.Rows; ++I)
      Add(RoundInt(double(Scale.Rows - I) * (double(Height) / double(Scale.Rows))) + Scale.Plot.Top, I * Scale.Step);
    return Lines;
  }
  const int RowHeight = RoundInt(1.5 * TH);
  const int Count = RowHeight > 0 ? Height / RowHeight : 0;
  if (Count <= 0 || Scale.Decades <= 0) return Lines;
  for (int I = 1; I <= Count; ++I) {
    // Rows divide the decades evenly, so inner labels need not be powers of ten: with 4 decades on
    // 5 rows, row 1 stands for 10^0.8, about 6.
    const double Exponent = I == Count ? Scale.Decades : double(I) * Scale.Decades / Count;
    Add(Scale.Plot.Bottom - I * RowHeight, RoundU64(std::pow(10.0, Exponent)));
  }
  return Lines;
}

std::vector<TTimeTick> TCustomHistogram::TimeTicks() const {
  std::vector<TTimeTick> Ticks;
  // A zero period would make the stride zero and the loops below endless.
  if (FVertTickPeriod <= 0) return Ticks;
  // Pixels between ticks: a period of 60 samples at a line step of 5 gives 300.
  const int64_t T = int64_t(FLineType == ltPolyLine ? FLineStep : 1) * FVertTickPeriod;
  const int W = FGraphWidth, H = FGraphHeight, Margin = FLabelMargin;
  const int LabelHeight = RoundInt(1.2 * FTextHeight);
  const TLocalTime Now = Clock().LocalNow();
  int64_t Time = int64_t(Now.Hour) * 3600 + Now.Minute * 60 + Now.Second - FHistoryOffset;
  auto Add = [&](int64_t X, int64_t CellLeft) {
    TTimeTick K;
    K.X = int(X);
    K.LabelCell = {int(CellLeft), H - LabelHeight, int(CellLeft + T), H};
    if (FTimeStamp) {
      // The offset can lead back past midnight, and % keeps the sign: -60 becomes 86340, shown as
      // 23:59.
      const int64_t Day = ((Time % 86400) + 86400) % 86400;
      K.Label = Format("%.2d:%.2d", Day / 3600, Day % 3600 / 60);
      // Ticks are added from the newest side on, so each later label is one period older.
      Time -= FVertTickPeriod;
    }
    Ticks.push_back(std::move(K));
  };
  if (FLeftToRight) {
    for (int64_t X = T; X < W - Margin; X += T) Add(X, X - T);
  } else {
    for (int64_t X = W - T; X > Margin; X -= T) Add(X, X);
  }
  return Ticks;
}

TPaintLayout TCustomHistogram::PaintLayout(int ClientHeight, int AveragesHeight) const {
  TPaintLayout L;
  ClientHeight = std::max(0, ClientHeight);
  int Strip = 0;
  if (FLineType == ltNumeric) Strip = ClientHeight;
  else if (FEnableAverages && !FOverlaid) Strip = std::min(AveragesHeight, ClientHeight);
  L.GraphHeight = ClientHeight - Strip;
  L.DrawGraph = FLineType != ltNumeric && L.GraphHeight > 0;
  // An overlaid box is drawn on the plot itself; only a strip of its own is drawn here.
  L.DrawStrip = FEnableAverages && Strip > 0;
  // The strip overlaps the plot by one row: with client height 100 and averages height 20, the
  // plot takes 80 and the strip 21 from row 79, ending at 100.
  L.StripHeight = L.GraphHeight > 0 ? Strip + 1 : Strip;
  L.StripTop = L.GraphHeight > 0 ? L.GraphHeight - 1 : L.GraphHeight;
  return L;
}

bool TCustomHistogram::AveragesInTwoRows(int StripHeight, int AveragesHeight) const {
  return FTwoRowAverages || (FLineType == ltNumeric && StripHeight > 2 * AveragesHeight);
}
