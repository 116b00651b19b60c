#pragma once
// The Reports page of the settings window: the scheduled reports in a list, an editor below it to add
// or change one, and Delete and Test. The list's changes are live at once and stored with the next
// save of the settings. The settings window gives the page a blank child window to live in; the page
// keeps its controls on a panel of its own there.
#include <windows.h>

#include <functional>
#include <string>

#include "stats/AutoReports.h"
#include "ui/Dialogs.h"
#include "ui/win32/Controls.h"
#include "ui/win32/LinkLabel.h"
#include "ui/win32/ListView.h"

class TReportsPage {
public:
  TReportsPage(HWND Parent, std::function<void()> OnChange);
  TReportsPage(const TReportsPage&) = delete;
  TReportsPage& operator=(const TReportsPage&) = delete;

  // The list from AutoReportList and the editor's hint; the list is live, so nothing waits to be saved.
  void LoadFromSettings();
  void SaveToSettings() {}
  bool Validate(std::string&) { return true; }
  void TranslateUI();

  // One row per report: type, target, frequency, format and due date.
  void RefreshReportList();
  // The target's label and grey hint follow the chosen output and format.
  void cmbReportOutputChange();
  // Add, Update, Delete and Test enabled by the editor's state and the selection.
  void UpdateActions();
  void AddReport();
  void UpdateReport();
  void DeleteReport();
  // Runs the selected report now, on this thread, and says how it went.
  void TestReport();

  // The boxes of Test; a test replaces it to answer without a window.
  std::function<void(const std::string& Text, TMsgDlgType Type)> OnMessage;
  // The link; by default the e-mail settings dialog without the recipient.
  std::function<void()> OnConfigureEmail;
  // The context of a Test run; by default the settings'.
  std::function<TAutoReportContext()> TestContext;

  TPanel Page;
  TListView lvReports;
  TLabel lblReportOutput, lblReportTarget, lblReportFreq, lblReportFormat;
  TComboBox cmbReportOutput, cmbReportFreq, cmbReportFormat;
  TEdit leReportTarget;
  TButton btnAddReport, btnEditReport, btnDeleteReport, btnTestReport;
  TLinkLabel lbReportEmailSettings;

private:
  // The editor's values as a report (ID and LastRun left empty).
  TAutoReportItem EditorValues() const;
  bool EditorValid() const;
  void lvReportsSelectItem();
  void Changed();

  std::function<void()> FOnChange;
};
