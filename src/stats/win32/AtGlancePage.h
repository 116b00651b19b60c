#pragma once
// The At a Glance page of the statistics window: every user's traffic of today, this week, this
// month and this year, in groups, on a panel over the parent window the statistics window gives.
#include <vector>

#include "stats/AtGlance.h"
#include "ui/win32/Controls.h"
#include "ui/win32/ReportListView.h"

class TAtGlancePage {
public:
  explicit TAtGlancePage(HWND Parent);
  // Rebuilds the list from the database (every user: the user filter does not apply here).
  // RawNumbers: plain integers, for an export in bytes.
  void Refresh(bool RawNumbers = false);
  // Fills the parent's client area and fits the columns.
  void Resize();
  TReportListView& ListView() { return FList; }
  const std::vector<TAtGlanceRow>& Rows() const { return FRows; }
  int32_t SortTag() const { return FTag; }

private:
  void Fill();
  HWND FParent;
  TPanel FPanel;
  TReportListView FList;
  std::vector<TAtGlanceRow> FRows;  // in list order
  int32_t FTag = 0;                 // +-(column + 1)
};
