#pragma once
// One usage report of the statistics window: a list with a row per period and a total row, and the
// usage chart of the same rows under it, behind a splitter the user drags. The owner fills it between
// BeginFill and EndFill; the panel sums, formats, sorts on column clicks and marks the cells that
// exceed a threshold. The rows live here and the list makes only those on screen (years of days are
// thousands of rows, which a list of its own items takes a long while to insert and to free).
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stats/UsagePanelRows.h"
#include "stats/win32/UsageChartControl.h"
#include "ui/win32/Control.h"
#include "ui/win32/ReportListView.h"

class TUsagePanel : public TWinControl {
public:
  TUsagePanel() = default;
  ~TUsagePanel() override;

  // Makes the window with its list, splitter and chart container, at Bounds in Parent's pixels.
  void Create(HWND Parent, const TRect& Bounds);
  // The chart, its colours and the columns from the settings; once after Create.
  void Init();
  void SetTitle(const std::string& Title);
  void BeginFill();
  // Outside a fill an assertion fails. An empty ChartCaption shows Caption under the chart column.
  void AddRow(const std::string& Caption, const std::string& ChartCaption, uint64_t Received, uint64_t Sent,
              int32_t DialupSeconds, const TDataHolder& Data);
  void EndFill();
  bool IsStacked() const;
  void SetStacked(bool Value);
  void ShowChart(bool Value);
  bool ChartShown() const { return FChartShown; }
  // Index 0 total, 1 received, 2 sent, 3 dial-up seconds; 0 is none.
  void SetThreshold(int Index, uint64_t Value);
  // Plain byte counts and seconds in the list from the next fill on (an export in bytes).
  void SetRawNumbers(bool Value) { FRawNumbers = Value; }
  bool ShowTotal = false;
  bool TotalOnTop = false;

  TReportListView& ListView() { return FListView; }
  TUsageChartControl& ChartControl() { return FChart; }
  const TUsagePanelRows& Sums() const { return FRows; }
  int SortTag() const { return FSortTag; }
  // Height of the chart container in pixels.
  int ChartHeight() const { return FBottomHeight; }

  // Handlers of the list.
  void ListViewColumnClick(int Column);
  // The row data of a list row, or nullptr.
  const TDataHolder* RowData(int Index) const;
  // The list's rows as it shows them (plain integers when Raw), made on any thread from a copy of the
  // rows: reading thousands of rows back from the list cell by cell takes a long while.
  std::function<TListViewModel(bool Raw)> ExportRows() const;
  // The colour and font a cell is drawn with; a highlighted cell is light red.
  bool CellHighlighted(int Index, int SubItem) const;

protected:
  const wchar_t* WindowClassName() const override { return L"TUsagePanel"; }
  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
  void Layout();
  void Sort();
  LRESULT CustomDraw(NMLVCUSTOMDRAW& Draw);
  bool InSplitter(int Y) const;

  TReportListView FListView;
  TPanel FBottomPanel;
  TUsageChartControl FChart;
  TUsagePanelRows FRows;
  std::vector<TUsagePanelRow> FShown;  // the list's rows, in the order shown
  TUsageThresholds FThresholds{};
  int FSortTag = 0;
  bool FColumnsFitted = false;
  bool FChartShown = true;
  bool FRawNumbers = false;
  int FBottomHeight = 0;
  int FDragOffset = -1;  // while the splitter is dragged
  HFONT FBoldFont = nullptr;
};
