#pragma once
// The bar chart under the statistics lists, without its drawing: the points, the scrolling by pages,
// the display scale and where every axis, grid line, bar and caption goes. The Windows control
// (stats/win32/UsageChartControl.h) measures its font and paints what this lays out.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/Graphics.h"

// One column: the volumes of one period and the text under it.
struct TUsageChartPoint {
  uint64_t Received = 0;
  uint64_t Sent = 0;
  std::string Caption;
};

enum TUsageChartMode : uint8_t { cmStacked = 0, cmRegular = 1 };

struct TUsageChartSeries {
  std::vector<TUsageChartPoint> Points;
  uint8_t Mode = cmStacked;  // copy of the chart's mode, read by the maximum search
  // Received + Sent when stacked (saturated), the larger of the two side by side.
  uint64_t PointValue(int Index) const;
  // The largest point value of From..To, both included.
  uint64_t MaxValue(int From, int To) const;
};

// Grid values round in thousands stand for values round in multiples of 1024: the bars use
// UsageDisplayValue of the bytes, the axis labels UsageValueOfDisplay of the grid values.
uint64_t UsageDisplayValue(uint64_t Value);
uint64_t UsageValueOfDisplay(uint64_t Value);
// The brightest channel raised to 255 and the other two by the same amount.
TColor LightColor(TColor Color);

struct TUsageChartGridLine {
  int Y;
  std::string Label;
  int LabelX, LabelY;
};

struct TUsageChartColumn {
  int Index;      // of the point
  int X;          // left edge
  TRect Received, Sent;  // the bars; empty when 0 pixels high
  TRect CaptionRect;
  int CentreLineX;       // stacked mode: dotted line over the bars; -1 side by side
};

// Everything one paint draws, over the client size.
struct TUsageChartLayout {
  bool Empty = true;  // no points: only the background
  int PlotTop = 10, PlotBottom = 0;
  uint64_t Max = 0, Step = 0;
  int Ticks = 0;
  int AxisX = 0;      // the vertical axis; the baseline runs from it to the right edge
  std::vector<TUsageChartGridLine> GridLines;
  std::vector<TUsageChartColumn> Columns;
  // The y of a display value (UsageDisplayValue of bytes, or a grid value), Max over the plot's
  // height: grid lines and bar tops both come from here, so a bar that reaches a grid value ends on
  // its line; the baseline when every value is 0.
  int YOf(uint64_t DisplayValue) const;
};

class TCustomUsageChart {
public:
  TCustomUsageChart() = default;
  virtual ~TCustomUsageChart() = default;
  TCustomUsageChart(const TCustomUsageChart&) = delete;
  TCustomUsageChart& operator=(const TCustomUsageChart&) = delete;

  // Asked for whenever what is shown changes; the host repaints.
  std::function<void()> OnInvalidate;
  // Whether the scroll-left and scroll-right buttons are enabled, after every change of the view.
  std::function<void(bool Left, bool Right)> OnScrollButtons;
  // Supplies the text of an axis label; Text holds the decimal number when called.
  std::function<void(uint64_t Value, std::string& Text)> OnFormatValue;

  void AddPoint(uint64_t Received, uint64_t Sent, const std::string& Caption);
  void Clear();
  int Count() const { return static_cast<int>(FSeries.Points.size()); }
  const TUsageChartPoint& Point(int Index) const { return FSeries.Points.at(Index); }
  const TUsageChartSeries& Series() const { return FSeries; }
  // Fifteen random points captioned "Sample", shown until the owner supplies data.
  void AddPlaceholderPoints();

  int PageSize() const;
  int FirstVisible() const;
  int LastVisible() const;
  int FirstIndex() const { return FFirstIndex; }
  void ScrollLeft();
  void ScrollRight();
  void UpdateScrollButtons();

  // The client size; a change updates the scroll buttons.
  void SetClientSize(int Width, int Height);
  int ClientWidth() const { return FClientWidth; }
  int ClientHeight() const { return FClientHeight; }
  // Worked out by every layout (paint).
  int LabelWidth() const { return FLabelWidth; }

  std::string LabelText(uint64_t Value) const;
  // The layout of one paint, with TextHeight the height of "W" and CaptionSpace the height kept
  // under the plot (30 pixels at 96 dots per inch). Sets LabelWidth.
  TUsageChartLayout Layout(int TextHeight, int CaptionSpace);

  // Options; every setter repaints.
  uint8_t Mode() const { return FMode; }
  void SetMode(uint8_t Value);
  TColor GradientColor() const { return FGradientColor; }
  void SetGradientColor(TColor V) { Change(FGradientColor, V); }
  TColor SentColor() const { return FSentColor; }
  void SetSentColor(TColor V) { Change(FSentColor, V); }
  TColor ReceivedColor() const { return FReceivedColor; }
  void SetReceivedColor(TColor V) { Change(FReceivedColor, V); }
  bool Gradient() const { return FGradient; }
  void SetGradient(bool V) { Change(FGradient, V); }
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor V) { Change(FBackColor, V); }
  TColor GridColor() const { return FGridColor; }
  void SetGridColor(TColor V) { Change(FGridColor, V); }
  TColor TextColor() const { return FTextColor; }
  void SetTextColor(TColor V) { Change(FTextColor, V); }

protected:
  virtual int TextWidth(const std::string& Text) const;
  void Invalidate();

private:
  template <class T> void Change(T& Field, const T& Value) {
    Field = Value;
    Invalidate();
  }

  int32_t FFirstIndex = 0;  // kept unclamped; clamped wherever it is used
  TColor FGradientColor = 0xFFBBBB, FSentColor = 0x008000, FReceivedColor = 0x800000;
  uint8_t FMode = cmStacked;
  bool FGradient = false;
  TColor FBackColor = 0, FGridColor = 0, FTextColor = 0;
  int32_t FLabelWidth = 0;
  TUsageChartSeries FSeries;
  int FClientWidth = 0, FClientHeight = 0;
};
