#pragma once
// "Statistics": the usage report window. A toolbar (refresh, users, display options and the data
// commands), the pages General, Per Day, Per Week, Per Month, At a Glance, Custom, Dial-up Sessions and
// Hourly Rates, the user and on-peak/off-peak filters, and the refresh of the page in view on every
// activation. At a Glance, the dial-up log and the hourly rates are pages that another unit fills,
// and export, backup, restore and reset are its commands: both plug in through SetTotalsSeams.
#include <windows.h>

#include <array>
#include <tuple>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stats/TotalsDays.h"
#include "ui/ListViewModel.h"
#include "stats/TotalsView.h"
#include "stats/win32/BackgroundRead.h"
#include "stats/win32/TotalsPages.h"
#include "stats/win32/UsagePanel.h"
#include "ui/win32/Controls.h"
#include "ui/win32/DatePicker.h"
#include "ui/win32/Forms.h"
#include "ui/win32/LinkLabel.h"
#include "ui/win32/Timer.h"
#include "ui/win32/ToolBar.h"

class TTotalsForm;

// The contents of a page that another unit builds on the page window it is given.
class ITotalsPageContent {
public:
  virtual ~ITotalsPageContent() = default;
  // Reads the page's data again (the Refresh command, an activation while it is in view, a change
  // of the data).
  virtual void Refresh() = 0;
  // The page came into view; by default it is refreshed.
  virtual void PageShown() { Refresh(); }
  // The list that Export writes while the page is in view, or none.
  virtual TListView* ExportList() { return nullptr; }
  // The page window's new size in pixels.
  virtual void Resize(int Width, int Height) {}
  // The display option "Show Chart" changed, or the window was activated.
  virtual void ShowChart(bool Value) {}
  // Plain byte counts in the list while set (an export in bytes).
  virtual void SetRawNumbers(bool Raw) {}
  // For a list too long to read from its window: its rows, made on any thread (plain numbers when
  // Raw); none reads the list itself.
  virtual std::function<TListViewModel(bool Raw)> ExportRows() const { return nullptr; }
};
// Builds the contents on Page, the blank window of the page; nullptr leaves the page blank.
using TTotalsPageFactory = std::function<std::unique_ptr<ITotalsPageContent>(TTotalsForm& Form, HWND Page)>;

struct TTotalsSeams {
  TTotalsPageFactory AtGlance, DialupSessions, Hourly;
  // The toolbar's data commands; a missing one does nothing.
  std::function<void(TTotalsForm& Form)> Export, Backup, Restore, Reset;
  // Saves every setting (the main window's save) when a window is destroyed.
  std::function<void()> SaveSettings;
};
// What windows opened from now on plug in.
void SetTotalsSeams(TTotalsSeams Seams);

// Toolbar buttons.
enum TTotalsButton : int {
  tbRefresh = 101, tbUsers, tbDisplay, tbExport, tbBackup, tbRestore, tbReset
};

class TTotalsForm : public TForm {
public:
  explicit TTotalsForm(bool ReadOnly = false);
  ~TTotalsForm() override;

  TToolBar ToolBar;
  TTotalsPages Pages;
  // General page
  TLinkLabel lblLeftPane, lblRightPane;
  TLabel lbLeftPaneSub, lbRightPaneSub;
  std::array<TLabel, 4> RowHeadings;  // received, sent, total, dial-up duration
  std::array<TLabel, 4> LeftValues, RightValues;
  // Report pages (the panels have windows once their page was shown)
  TUsagePanel DailyPanel, WeeklyPanel, MonthlyPanel, CustomPanel;
  TGroupBox gbDates;
  TLabel lblDateFrom, lblDateTo;
  TDatePicker DateCustomFrom, DateCustomTo;
  TButton ButtonCustomMonth;
  TTimer Timer;

  // --- window operations
  // The active page, or every page shown so far (the others fill when first shown).
  void RefreshPage(bool OnlyActive);
  void RefreshDays();
  void RefreshGeneral();
  void RefreshDaily();
  void RefreshWeekly();
  void RefreshMonthly();
  void RefreshCustom();
  // Rebuilds the users menu from the database and resets the user filter.
  void BuildUsersMenu();
  void SetUserFilter(bool On, const std::string& Name);
  bool UserFilterOn() const { return FUserFilterOn; }
  const std::string& UserFilterName() const { return FUserFilterName; }
  const std::vector<TDayRecord>& Days() const { return FDays; }
  // The list Export writes: the one of the page in view, or none.
  TListView* ExportList() const { return FExportList; }
  int ActivePage() const { return Pages.ActivePage(); }
  void SetActivePage(int Page);
  // The page's contents built by another unit, or nullptr.
  ITotalsPageContent* PageContent(int Page) const;
  // The rows of the page in view for an export made apart, or nullptr (the list is read instead).
  std::function<TListViewModel(bool Raw)> ExportRows();
  // The list of the page in view refilled with plain byte counts while set (an export in bytes).
  void SetRawNumbers(bool Raw);

  // --- commands and their states
  // The user's refresh: runs even while a failure paused the automatic ones, and resumes them.
  void acRefreshExecute();
  // A refresh failed: activations and the General page's timer refresh nothing until the user does.
  bool AutoRefreshPaused() const { return FAutoRefreshPaused; }
  // A page's read on a worker failed: one error box, and the automatic refreshes pause as for a
  // failure on the GUI thread (the box's closing reactivates the window, which would read again).
  void ReadFailed(std::exception_ptr Error);
  bool acUsersEnabled() const;
  bool acExportEnabled() const { return FExportList != nullptr; }
  bool acReportPageEnabled() const;  // the display options
  void acChartExecute();
  bool acChartChecked() const { return FChartChecked; }
  // The hours filter: 0 all hours, 1 on-peak, 2 off-peak.
  void HourChangeExecute(uint8_t Hours);
  uint8_t HoursChecked() const { return FHoursChecked; }
  // The on-peak and off-peak items (with the peak-hour features on).
  bool PeakHourItemsShown() const;
  void acResetSessionExecute();
  bool acResetSessionEnabled() const;
  // The users menu: its items and the one checked. The names arrive from a worker a little after a
  // rebuild; until then the menu holds the items the settings give.
  const TUsersMenu& UsersMenu() const { return FUsersMenu; }
  bool UsersMenuLoading() const { return FUsersRead.Busy(); }
  void UsersMenuItemClick(int Index);
  // The pane-mode menu of the left (Right false) or right pane.
  void PaneModeMenuItemClick(bool Right, uint8_t Mode);
  const std::vector<TCustomMonthItem>& CustomMonthMenu() const { return FCustomMonths; }
  void CustomMonthItemClick(int Index);
  // Brings the enabled and checked states of the toolbar up to date.
  void UpdateActions();

protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void FormCreate() override;
  void FormClose(TCloseAction& Action) override;
  void FormDestroy() override;

private:
  void CreateToolBar();
  void CreateGeneralPage(HWND Page);
  void CreateCustomPage(HWND Page);
  void InitControls();
  void TranslateTexts();
  // A page's contents are made when it is first shown (each is windows of lists and charts, and most
  // are never looked at); until then it has nothing to refresh, and showing it fills it.
  void BuildPage(int Page);
  static int PanelNumber(int Page);  // 0 per day ... 3 custom, or -1
  void Layout();
  void LayoutPage(int Page, SIZE Size);
  void PagesChange();
  void UpdateCaption();
  void FormActivate();
  void TMRefreshStats();
  // Runs Refresh; a failure shows one error box and pauses the automatic refreshes. An automatic
  // refresh does nothing while they are paused.
  void RunRefresh(bool Automatic, const std::function<void()>& Refresh);
  void SetPaneTitles();
  void ApplyChartVisibility();
  void ButtonClick(int Id);
  void ButtonDropDown(int Id);
  // Pops a menu of (identifier, caption, flags) items up under a toolbar button or at the pointer;
  // the chosen identifier, or 0.
  UINT PopupMenu(const std::vector<std::tuple<UINT, std::string, UINT>>& Items, const RECT* Under);
  void PaneModeLabelClick(bool Right);
  void ButtonCustomMonthClick();
  void FillDayPanel(TUsagePanel& Panel, const std::vector<TDayRecord>& Days);
  void FillPeriodPanel(TUsagePanel& Panel, bool Monthly);
  void SetQuotaThreshold(TUsagePanel& Panel, uint8_t QuotaType);
  TUsagePanel* PanelOfPage(int Page);

  bool FReadOnly;
  bool FUserFilterOn = false;
  std::string FUserFilterName;
  std::vector<TDayRecord> FDays;
  TListView* FExportList = nullptr;
  TUsersMenu FUsersMenu;
  std::vector<TCustomMonthItem> FCustomMonths;
  bool FChartChecked = true;
  bool FAutoRefreshPaused = false;
  bool FCommandRunning = false;  // a data command of the toolbar
  uint8_t FHoursChecked = 0;
  int32_t FStackedAtOpen = 0;  // the chart modes of the pages not shown yet
  std::array<bool, tpPageCount> FBuilt{};
  std::array<std::unique_ptr<ITotalsPageContent>, tpPageCount> FContents;
  TTotalsSeams FSeams;
  TDerivedFont FBold{true, false}, FBoldUnderline{true, true};
  HFONT FArrowFont = nullptr;
  int FIdleHandler = 0;  // the toolbar's states, brought up to date when the queue runs empty
  TBackgroundRead FUsersRead;  // last: its end drops an answer before the menu goes
};

// The one statistics window: opens it, or brings the open one to the front. ReadOnly hides the
// Backup, Restore and Reset buttons.
void ShowTotalsForm(bool ReadOnly = false);
// The Refresh command of the open statistics window, if any (after the settings changed).
void RefreshTotalsForm();
// The page shown when the next window opens; the page a window closed on.
int TotalsLastPage();
