#pragma once
// The Hourly Rates page of the statistics window: a virtual list of every metered hour with usage,
// its average rates drawn as one long graph (24 points a day) and a day axis under the graph, on a
// panel over the parent window the statistics window gives.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stats/HourlyRates.h"
#include "stats/win32/BackgroundRead.h"
#include "ui/win32/Control.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Histogram.h"
#include "ui/win32/ReportListView.h"
#include "ui/win32/Splitter.h"

// The sort state of the hourly list; it outlives the window.
extern int32_t HourlySortState;

// The graph window's colours and options for the hourly graph (the program installs them; the
// graph keeps its own line options, as its tag is 1).
void SetHourlyGraphSettings(std::function<void(TCustomHistogram&)> Apply);

// The day of the month under each 24-point stretch of the graph, from the graph's newest edge.
class TDayAxis : public TWinControl {
public:
  // Appended unless already present.
  void AddDay(int32_t Day);
  // The days in order, each once, with one repaint: years of days at a time.
  void SetDays(const std::vector<int32_t>& Days);
  void Clear();
  const std::vector<int32_t>& AxisDays() const { return FAxisDays; }
  int32_t FirstIndex() const { return FFirstIndex; }
  void SetFirstIndex(int32_t Value);
  bool LeftToRight() const { return FLeftToRight; }
  void SetLeftToRight(bool Value);
  void PaintTo(TCanvas& Target) override;

protected:
  const wchar_t* WindowClassName() const override { return L"TDayAxis"; }

private:
  std::vector<int32_t> FAxisDays;
  int32_t FFirstIndex = 0;
  bool FLeftToRight = false;
};

// A child window that shows one graph control.
class THistogramHost : public TWinControl {
public:
  THistogram& Histogram() { return FHistogram; }
  void PaintTo(TCanvas& Target) override;

protected:
  const wchar_t* WindowClassName() const override { return L"THourlyHistogram"; }

private:
  THistogram FHistogram;
};

class THourlyRatesPage {
public:
  explicit THourlyRatesPage(HWND Parent);
  THourlyRatesPage(const THourlyRatesPage&) = delete;
  THourlyRatesPage& operator=(const THourlyRatesPage&) = delete;
  // Reloads the records, the graph and the day axis; the user filter applies, the hours filter not.
  // Years of rows take longer than a frame: a worker reads them through a connection of its own, and
  // the page fills when they arrive. A later refresh, or the page's end, drops an earlier read.
  void Refresh(bool UserFilterOn, const std::string& UserFilterName);
  // A read is under way.
  bool Loading() const { return FRead.Busy(); }
  // Where a failed read's error goes (the window's refresh failure); none: the error box.
  void SetOnReadError(std::function<void(std::exception_ptr)> OnError) { FRead.SetOnError(std::move(OnError)); }
  void Resize();
  // Plain integers in the rows' texts while set (an export in bytes); the rows are made on demand.
  void SetRawNumbers(bool Value);
  // The list's rows as it shows them (plain integers when Raw), made on any thread from a copy of
  // the records: tens of thousands of rows are too many to read from the window. While a read is
  // under way the messages are handled until it has answered.
  std::function<TListViewModel(bool Raw)> ExportRows() const;
  TReportListView& ListView() { return FList; }
  THistogram& HourlyChart() { return FChart.Histogram(); }
  TDayAxis& DayAxis() { return FDayAxis; }
  THorizontalSplitter& Splitter() { return FSplitter; }
  HWND ChartPanel() const { return FChartPanel.Handle(); }
  const std::vector<THourlyRecord>& Records() const { return FRecords; }

private:
  void Fill(THourlyData D);
  void SelectItem(int Index);
  HWND FParent;
  TPanel FPanel;
  TReportListView FList;
  TLabel FLegend;
  THorizontalSplitter FSplitter;
  TPanel FChartPanel;
  THistogramHost FChart;
  TDayAxis FDayAxis;
  std::vector<THourlyRecord> FRecords;
  std::vector<std::string> FColumns;  // the captions, as the list has them
  bool FRawNumbers = false;
  int FChartHeight;  // screen pixels; the splitter changes it
  TBackgroundRead FRead;  // last: its end drops an answer before the page's parts go
};
