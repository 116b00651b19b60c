#pragma once
// The Dial-up Sessions page of the statistics window: the connection filter over a virtual list of
// the logged sessions, on a panel over the parent window the statistics window gives.
#include <functional>
#include <string>
#include <vector>

#include "stats/DialupSessions.h"
#include "stats/win32/BackgroundRead.h"
#include "ui/win32/Controls.h"
#include "ui/win32/ReportListView.h"

// The sort state of the dial-up list; it outlives the window.
extern int32_t DialupSortState;

class TDialupSessionsPage {
public:
  // Fills the connection filter once and loads the sessions.
  explicit TDialupSessionsPage(HWND Parent);
  // Reloads the sessions of the chosen connection (the dial-up log has no users). They are read on a
  // worker; the list shows what it held until they arrive.
  void Refresh();
  bool Loading() const { return FRead.Busy(); }
  // Where a failed read's error goes (the window's refresh failure); none: the error box.
  void SetOnReadError(std::function<void(std::exception_ptr)> OnError) { FRead.SetOnError(std::move(OnError)); }
  void Resize();
  // Plain integers in the rows' texts while set (an export in bytes); the rows are made on demand.
  void SetRawNumbers(bool Value);
  // The list's rows as it shows them (plain integers when Raw), made on any thread from a copy of
  // the sessions: years of sessions are too many to read from the window.
  std::function<TListViewModel(bool Raw)> ExportRows() const;
  TReportListView& ListView() { return FList; }
  TComboBox& ConnectionFilter() { return FFilter; }
  const std::vector<TRasItem>& Sessions() const { return FSessions; }

private:
  HWND FParent;
  TPanel FPanel;
  TComboBox FFilter;
  TReportListView FList;
  std::vector<TRasItem> FSessions;
  std::vector<std::string> FColumns;  // the captions, as the list has them
  bool FRawNumbers = false;
  TBackgroundRead FRead;  // last: its end drops an answer before the page's parts go
};
