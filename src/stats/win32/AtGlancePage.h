#pragma once
// The At a Glance page of the statistics window: every user's traffic of today, this week, this
// month and this year, in groups, on a panel over the parent window the statistics window gives.
#include <functional>
#include <vector>

#include "stats/AtGlance.h"
#include "stats/win32/BackgroundRead.h"
#include "ui/win32/Controls.h"
#include "ui/win32/ReportListView.h"

class TAtGlancePage {
public:
  explicit TAtGlancePage(HWND Parent);
  // Rebuilds the list from the database (every user: the user filter does not apply here). The rows
  // are read on a worker; the list shows what it held until they arrive.
  void Refresh();
  bool Loading() const { return FRead.Busy(); }
  // Where a failed read's error goes (the window's refresh failure); none: the error box.
  void SetOnReadError(std::function<void(std::exception_ptr)> OnError) { FRead.SetOnError(std::move(OnError)); }
  // Plain integers in the texts while set (an export in bytes): made again at once from the rows
  // read last.
  void SetRawNumbers(bool Value);
  // Fills the parent's client area and fits the columns.
  void Resize();
  TReportListView& ListView() { return FList; }
  const std::vector<TAtGlanceRow>& Rows() const { return FRows; }
  int32_t SortTag() const { return FTag; }

private:
  TAtGlanceOptions Options() const;
  // The list from the rows read last, in the texts of the moment.
  void Show();
  void Fill();
  HWND FParent;
  TPanel FPanel;
  TReportListView FList;
  std::vector<TAtGlanceRow> FRows;  // in list order
  int32_t FTag = 0;                 // +-(column + 1)
  std::vector<TAtGlanceRow> FStored;  // the rows as read, without texts
  bool FRawNumbers = false;
  TBackgroundRead FRead;  // last: its end drops an answer before the page's parts go
};
