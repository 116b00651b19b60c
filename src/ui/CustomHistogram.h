#pragma once
// The scrolling transfer-rate graph without its drawing: the last twelve hours of one-second samples,
// the options, the vertical scale with round grid values, the rate texts and where every part of the
// picture goes. The Windows control (ui/win32/Histogram.h) measures its fonts and paints what this
// lays out, so the decisions are tested without a screen.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ui/Graphics.h"

enum TMeasurementUnit : uint8_t { muBytes, muBits };
enum TLineType : uint8_t { ltBars, ltPolyLine, ltNumeric };
enum TRateFormat : uint8_t { rfAuto, rfKilo, rfMega, rfGiga };
enum TSeriesKind : uint8_t { skIn, skOut, skBoth };

// Twelve hours and one sample; index 0 is the newest.
constexpr int HistogramSize = 43201;
constexpr int MaxHistoryOffset = 39600;

// The vertical scale of one paint.
struct TScaleInfo {
  TRect Plot;
  uint64_t Step = 0;  // linear: grid step in display units
  uint64_t Rows = 0;  // linear: grid rows
  int32_t Decades = 0;    // logarithmic
  int32_t LogHeight = 0;  // logarithmic: the part of the plot height the decades use
  double UnitsPerPixel = 0;  // linear
  int PlotHeight() const { return Plot.Height(); }
};

// One point of the walk over the samples: the column and the sample shown there.
struct TSeriesPoint {
  int X, Index;
  bool operator==(const TSeriesPoint&) const = default;
};

// A dotted grid line from (X0, Y) to (X1, Y) and its value label.
struct TGridLine {
  int Y, X0, X1, LabelX, LabelTop;
  std::string Label;
};

// A vertical tick line over the whole plot image, and the cell of its "hh:nn" label.
struct TTimeTick {
  int X;
  TRect LabelCell;
  std::string Label;  // empty without time stamps
};

// Where the plot image and the averages strip go in a client area of a given height.
struct TPaintLayout {
  bool DrawGraph = false;
  int GraphHeight = 0;
  bool DrawStrip = false;
  int StripHeight = 0;       // height of the strip image
  int StripTop = 0;          // its top frame line covers the plot's last row
};

class TCustomHistogram {
public:
  TCustomHistogram();
  virtual ~TCustomHistogram() = default;
  TCustomHistogram(const TCustomHistogram&) = delete;
  TCustomHistogram& operator=(const TCustomHistogram&) = delete;

  // Asked for whenever what is shown changes; the host repaints.
  std::function<void()> OnInvalidate;

  // Samples.
  void AddSample(uint64_t In, uint64_t Out);
  void Clear();
  // Replaces the samples by a history given oldest first; the two lists must be of one length.
  void LoadHistory(std::span<const uint64_t> InValues, std::span<const uint64_t> OutValues);
  // Demonstration data for previews.
  void FillRandom();
  uint64_t In(int Index) const { return FIn[Index]; }
  uint64_t Out(int Index) const { return FOut[Index]; }
  // Samples added since the last clear; keeps counting past the store's size.
  int32_t SampleCount() const { return FSampleCount; }
  int32_t Kilo() const { return FKilo; }

  // Scrolling back by keys; only while the samples are drawn as bars or a polyline.
  void IncHistoryOffset(int Seconds);
  void DecHistoryOffset(int Seconds);

  // Texts and values.
  std::string RateToText(uint64_t Value) const;
  void GetAverages(uint64_t& In, uint64_t& Out) const;
  // "<LabelIn>: <rate>" and "<LabelOut>: <rate>" of the averages.
  std::pair<std::string, std::string> AveragesTexts() const;
  std::string HistoryOffsetText() const;
  uint64_t ToDisplayValue(uint64_t Value) const;
  uint64_t FromDisplayValue(uint64_t Value) const;

  // Layout of one paint, over the plot image's size (SetGraphSize).
  uint64_t GetVisibleMax() const;
  TScaleInfo ComputeScale() const;
  int SampleToY(const TScaleInfo& Scale, TSeriesKind Series, int Index) const;
  std::vector<TSeriesPoint> SeriesWalk(const TScaleInfo& Scale) const;
  // SampleToY of every point of a walk, in the walk's order.
  std::vector<int> SeriesYs(const TScaleInfo& Scale, TSeriesKind Series, const std::vector<TSeriesPoint>& Walk) const;
  std::vector<TGridLine> GridLines(const TScaleInfo& Scale) const;
  std::vector<TTimeTick> TimeTicks() const;
  TPaintLayout PaintLayout(int ClientHeight, int AveragesHeight) const;
  // The strip shows its texts on two rows.
  bool AveragesInTwoRows(int StripHeight, int AveragesHeight) const;

  // The size of the plot image; painting sets it from the control's size.
  void SetGraphSize(int Width, int Height);
  int GraphWidth() const { return FGraphWidth; }
  int GraphHeight() const { return FGraphHeight; }
  int TextHeight() const { return FTextHeight; }
  int LabelMargin() const { return FLabelMargin; }

  // Options; every setter repaints.
  bool TimeStamp() const { return FTimeStamp; }
  void SetTimeStamp(bool V) { Change(FTimeStamp, V); }
  bool EnableDrawOffset() const { return FEnableDrawOffset; }
  void SetEnableDrawOffset(bool V) { Change(FEnableDrawOffset, V); }
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor V) { Change(FBackColor, V); }
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor V) { Change(FFrameColor, V); }
  TColor TickColor() const { return FTickColor; }
  void SetTickColor(TColor V) { Change(FTickColor, V); }
  TColor ColorIn() const { return FColorIn; }
  void SetColorIn(TColor V) { Change(FColorIn, V); }
  TColor ColorOut() const { return FColorOut; }
  void SetColorOut(TColor V) { Change(FColorOut, V); }
  TColor ColorBoth() const { return FColorBoth; }
  void SetColorBoth(TColor V) { Change(FColorBoth, V); }
  TColor TextColor() const { return FTextColor; }
  void SetTextColor(TColor V) { Change(FTextColor, V); }
  TColor GradColor() const { return FGradColor; }
  void SetGradColor(TColor V) { Change(FGradColor, V); }
  bool EnableGrid() const { return FEnableGrid; }
  void SetEnableGrid(bool V) { Change(FEnableGrid, V); }
  int32_t VertTickPeriod() const { return FVertTickPeriod; }
  void SetVertTickPeriod(int32_t V);
  bool EnableAverages() const { return FEnableAverages; }
  void SetEnableAverages(bool V) { Change(FEnableAverages, V); }
  bool EnableGradient() const { return FEnableGradient; }
  void SetEnableGradient(bool V) { Change(FEnableGradient, V); }
  bool TwoRowAverages() const { return FTwoRowAverages; }
  void SetTwoRowAverages(bool V) { Change(FTwoRowAverages, V); }
  const std::string& LabelIn() const { return FLabelIn; }
  void SetLabelIn(const std::string& V) { Change(FLabelIn, V); }
  const std::string& LabelOut() const { return FLabelOut; }
  void SetLabelOut(const std::string& V) { Change(FLabelOut, V); }
  // Fixed top of the scale in stored units; 0 is automatic.
  uint64_t MaxValue() const { return FMaxValue; }
  void SetMaxValue(uint64_t V) { Change(FMaxValue, V); }
  bool Smooth() const { return FSmooth; }
  void SetSmooth(bool V) { Change(FSmooth, V); }
  bool LeftToRight() const { return FLeftToRight; }
  void SetLeftToRight(bool V) { Change(FLeftToRight, V); }
  // Bits store every sample times 8 with a kilo of 1000; a change of unit empties the graph.
  TMeasurementUnit MeasurementUnit() const { return FMeasurementUnit; }
  void SetMeasurementUnit(TMeasurementUnit V);
  // The font of the averages strip.
  const TFontSpec& Font() const { return FFont; }
  void SetFont(const TFontSpec& V) { Change(FFont, V); }
  TLineType LineType() const { return FLineType; }
  void SetLineType(TLineType V) { Change(FLineType, V); }
  int32_t LineStep() const { return FLineStep; }
  void SetLineStep(int32_t V);
  int32_t LineWidth() const { return FLineWidth; }
  void SetLineWidth(int32_t V) { Change(FLineWidth, V); }
  const std::string& BScale() const { return FBScale; }
  void SetBScale(const std::string& V) { ChangeLabels(FBScale, V); }
  const std::string& KScale() const { return FKScale; }
  void SetKScale(const std::string& V) { ChangeLabels(FKScale, V); }
  const std::string& MScale() const { return FMScale; }
  void SetMScale(const std::string& V) { ChangeLabels(FMScale, V); }
  const std::string& GScale() const { return FGScale; }
  void SetGScale(const std::string& V) { ChangeLabels(FGScale, V); }
  // Seconds back from the newest sample to the newest one shown, 0 to MaxHistoryOffset.
  int32_t HistoryOffset() const { return FHistoryOffset; }
  void SetHistoryOffset(int32_t V);
  bool FramedGraph() const { return FFramedGraph; }
  void SetFramedGraph(bool V) { Change(FFramedGraph, V); }
  bool OuterFrame() const { return FOuterFrame; }
  void SetOuterFrame(bool V) { Change(FOuterFrame, V); }
  bool MonochromeLabels() const { return FMonochromeLabels; }
  void SetMonochromeLabels(bool V) { Change(FMonochromeLabels, V); }
  // Fixed decimals of the rate texts; 0 chooses by the size of the value.
  int32_t NumberOfDecimals() const { return FNumberOfDecimals; }
  void SetNumberOfDecimals(int32_t V) { ChangeLabels(FNumberOfDecimals, V); }
  bool UseAlpha() const { return FUseAlpha; }
  void SetUseAlpha(bool V) { Change(FUseAlpha, V); }
  TRateFormat RateFormat() const { return FRateFormat; }
  void SetRateFormat(TRateFormat V);
  bool Overlaid() const { return FOverlaid; }
  void SetOverlaid(bool V) { Change(FOverlaid, V); }

  // Plain options, read at the next paint.
  std::string MinLabel = "min", SecLabel = "s", HourLabel = "h";
  int32_t MaxMeanSamples = 0;  // averaging and smoothing window
  bool Logarithmic = false;
  int Tag = 0;

protected:
  // Width of Text in the plot image's font.
  virtual int TextWidth(const std::string& Text) const = 0;
  void Invalidate() const {
    if (OnInvalidate) OnInvalidate();
  }
  int32_t FTextHeight = 0;  // height of "W" in the plot image's font, measured by the control

private:
  template <class T> void Change(T& Field, const T& Value) {
    Field = Value;
    Invalidate();
  }
  // The rate texts change, and with them the room the grid labels need.
  template <class T> void ChangeLabels(T& Field, const T& Value) {
    Field = Value;
    UpdateLabelMargin();
    Invalidate();
  }
  void UpdateLabelMargin();
  int PixelStep() const;
  uint64_t Value(TSeriesKind Series, int Index) const;
  // The values plotted at the indexes First..Last: the samples, or with smoothing the mean of each
  // index's window where the window fits in the store.
  std::vector<uint64_t> ShownValues(TSeriesKind Series, int First, int Last) const;
  int ValueToY(const TScaleInfo& Scale, uint64_t Value) const;
  int SmoothWidth() const;

  std::vector<uint64_t> FIn, FOut;
  int32_t FSampleCount = 0;
  int32_t FKilo = 1024;
  int32_t FLabelMargin;
  int FGraphWidth = 0, FGraphHeight = 0;

  bool FTimeStamp = false;
  bool FEnableDrawOffset = true;
  TColor FBackColor = clWhite;
  TColor FFrameColor = 0xC0C0C0;
  TColor FTickColor = 0x808080;
  TColor FColorIn = 0x800000;
  TColor FColorOut = 0x008000;
  TColor FColorBoth = 0x800000;
  TColor FTextColor = clBlack;
  TColor FGradColor = 0xFFAAAA;
  bool FEnableGrid = true;
  int32_t FVertTickPeriod = 0;
  bool FEnableAverages = true;
  bool FEnableGradient = false;
  bool FTwoRowAverages = false;
  std::string FLabelIn = "In", FLabelOut = "Out";
  uint64_t FMaxValue = 0;
  bool FSmooth = false;
  bool FLeftToRight = false;
  TMeasurementUnit FMeasurementUnit = muBytes;
  TFontSpec FFont;
  TLineType FLineType = ltBars;
  int32_t FLineStep = 5;
  int32_t FLineWidth = 1;
  std::string FBScale, FKScale = "K", FMScale = "M", FGScale = "G";
  int32_t FHistoryOffset = 0;
  bool FFramedGraph = true;
  bool FOuterFrame = false;
  bool FMonochromeLabels = false;
  int32_t FNumberOfDecimals = 0;
  bool FUseAlpha = false;
  TRateFormat FRateFormat = rfAuto;
  bool FOverlaid = false;
};
