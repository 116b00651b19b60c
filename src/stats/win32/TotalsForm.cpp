/*
 * Builds and runs the statistics window: days of usage are read from the database into one shared
 * list, FDays, and the day, week, month and custom pages are filled from that list without reading
 * again. RefreshDays therefore has to run before those fills whenever the data, the user filter or
 * the hours filter changed, while the General page queries the database directly. Pages are built
 * on first showing, and refresh calls skip a page that is not built yet. Activation, the timer and
 * page switches pass through RunRefresh, which turns a failure into one error box and a pause of
 * the automatic refreshes. Options are copied from the global settings on creation, and most are
 * written back when the window is destroyed.
 */
#include "stats/win32/TotalsForm.h"

#include <commctrl.h>

#include "common/DateTime.h"
#include "common/Exceptions.h"
#include "common/Language.h"
#include "common/ReentryGuard.h"
#include "common/win32/Wide.h"
#include "engine/DiskDB.h"
#include "engine/PrivateMessages.h"
#include "engine/Settings.h"
#include "engine/SharedRoutines.h"
#include "engine/UnitFormat.h"
#include "stats/Quota.h"
#include "ui/HighDPI.h"
#include "ui/win32/Application.h"

namespace {

// Being local to the function, the object is made on first use, so it can be set before any window
// exists and regardless of the order in which static objects are initialized.
TTotalsSeams& Seams() {
  static TTotalsSeams S;
  return S;
}

// Written when a window closes and read when the next one is created.
int LastPage = tpGeneral;  // for this run only

// Menu item flags of PopupMenu.
enum : UINT { mfChecked = 1, mfRadio = 2, mfDisabled = 4, mfDefault = 8, mfSeparator = 16 };

// One is allocated for each pane title and belongs to the title's subclass, which deletes it. The
// two fonts are only borrowed from the form, so the destructor here must not delete them.
struct THoverFonts {
  HFONT Normal, Hover;
  bool Inside = false;
};

// A pane title shows its link look while the pointer is over it.
LRESULT CALLBACK HoverProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR Id, DWORD_PTR Data) {
  auto* Fonts = reinterpret_cast<THoverFonts*>(Data);
  switch (Msg) {
    // The last message a window receives, so nothing uses Fonts after the delete; the
    // DefSubclassProc call below passes on only the message.
    case WM_NCDESTROY:
      RemoveWindowSubclass(Wnd, HoverProc, Id);
      delete Fonts;
      break;
    case WM_MOUSEMOVE:
      // A TME_LEAVE request is used up by the one WM_MOUSELEAVE it brings. Inside makes the first
      // move after an entry ask for it and change the font; later moves do nothing, which avoids a
      // repaint on every move.
      if (!Fonts->Inside) {
        Fonts->Inside = true;
        TRACKMOUSEEVENT T{sizeof T, TME_LEAVE, Wnd, 0};
        TrackMouseEvent(&T);
        SendMessageW(Wnd, WM_SETFONT, reinterpret_cast<WPARAM>(Fonts->Hover), TRUE);
      }
      break;
    case WM_MOUSELEAVE:
      Fonts->Inside = false;
      SendMessageW(Wnd, WM_SETFONT, reinterpret_cast<WPARAM>(Fonts->Normal), TRUE);
      break;
    default: break;
  }
  return DefSubclassProc(Wnd, Msg, WParam, LParam);
}

// A callback for EnumChildWindows. It returns TRUE on every path because FALSE would stop the walk
// before the remaining child windows were seen.
BOOL CALLBACK RightAlignList(HWND Wnd, LPARAM) {
  wchar_t Class[32];
  if (!GetClassNameW(Wnd, Class, 32) || lstrcmpiW(Class, WC_LISTVIEWW) != 0) return TRUE;
  const HWND Header = reinterpret_cast<HWND>(SendMessageW(Wnd, LVM_GETHEADER, 0, 0));
  const int Count = Header ? static_cast<int>(SendMessageW(Header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  // Column 0 is left out because a list view keeps its leftmost column left-aligned. A list with
  // three columns gets columns 1 and 2 changed.
  for (int C = 1; C < Count; ++C) {
    LVCOLUMNW Column{};
    // With only the format in the mask, the column's text and width stay as they are.
    Column.mask = LVCF_FMT;
    Column.fmt = LVCFMT_RIGHT;
    SendMessageW(Wnd, LVM_SETCOLUMNW, C, reinterpret_cast<LPARAM>(&Column));
  }
  return TRUE;
}

// Indexed by page number, so the order must match the page constants: FormCreate adds the pages in
// this order and TranslateTexts sets the captions by index. The strings are keys for Translate,
// not the final texts.
const char* const PageCaptions[tpPageCount] = {"General",     "Per Day", "Per Week",         "Per Month",
                                               "At a Glance", "Custom",  "Dial-up Sessions", "Hourly Rates"};

}  // namespace

void SetTotalsSeams(TTotalsSeams S) { Seams() = std::move(S); }
int TotalsLastPage() { return LastPage; }

// The seams are copied, so a later SetTotalsSeams does not change a window that already exists.
TTotalsForm::TTotalsForm(bool ReadOnly) : FReadOnly(ReadOnly), FSeams(Seams()) {}

// FormDestroy sets FIdleHandler to 0 after removing the handler, so the removal here applies only
// when that has not run. The handler captures this and must not outlive the form.
TTotalsForm::~TTotalsForm() {
  if (FIdleHandler) Application().RemoveIdleHandler(FIdleHandler);
  if (FArrowFont) DeleteObject(FArrowFont);
}

void TTotalsForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  Params.ClassName = L"TTotalsForm";
  Params.Caption = ToWide(Translate("Statistics"));
  // A taskbar button of its own.
  Params.ExStyle |= WS_EX_APPWINDOW;
}

// The order matters: controls exist before InitControls and TranslateTexts fill them, and the
// options and the user filter are set before SetActivePage can build and fill a page that depends
// on them.
void TTotalsForm::FormCreate() {
  const HWND H = Handle();
  SetClientSize(602, 426);
  CreateToolBar();
  Pages.Create(H);
  for (const char* Caption : PageCaptions) Pages.AddPage(Translate(Caption));
  Pages.OnChange = [this] { PagesChange(); };
  // A page's windows are made while it is still hidden: made in view, its list scrolls and redraws its
  // scroll bars at every column added and every move (under Wine, half of the Per Day page's first showing).
  Pages.OnShowing = [this](int Page) { BuildPage(Page); };
  CreateGeneralPage(Pages.Page(tpGeneral).Handle());
  // The Custom page is deliberately left unmarked. Its date controls are made at once, since
  // InitControls sets them and FormDestroy reads them even if the page was never shown, but its
  // usage panel is still made by BuildPage.
  FBuilt[tpGeneral] = true;
  CreateCustomPage(Pages.Page(tpCustom).Handle());

  // Headings and pane titles bold; the left pane's values navy, the right pane's green.
  for (TLabel& L : RowHeadings) FBold.ApplyTo(L);
  for (TLinkLabel* L : {&lblLeftPane, &lblRightPane}) {
    FBold.ApplyTo(*L);
    L->SetFontColor(GetSysColor(COLOR_WINDOWTEXT));
    SetWindowSubclass(L->Handle(), HoverProc, 2, reinterpret_cast<DWORD_PTR>(new THoverFonts{FBold.Handle(), FBoldUnderline.Handle()}));
  }
  for (int I = 0; I < 4; ++I) {
    FBold.ApplyTo(LeftValues[I]);
    LeftValues[I].SetFontColor(RGB(0, 0, 0x80));
    FBold.ApplyTo(RightValues[I]);
    RightValues[I].SetFontColor(RGB(0, 0x80, 0));
  }

  InitControls();
  // Set before BuildUsersMenu starts the read, so that its failure already has a handler.
  FUsersRead.SetOnError([this](std::exception_ptr Error) { ReadFailed(Error); });
  BuildUsersMenu();
  FCustomMonths = CustomMonthItems(DayNumberOf(GetAdjustedNow()), *Locale().Formats());
  TranslateTexts();
  SetActivePage(LastPage);
  // Index 3 is the dial-up duration row in all three label arrays.
  if (!ShowDialupFeatures) {
    RowHeadings[3].SetVisible(false);
    LeftValues[3].SetVisible(false);
    RightValues[3].SetVisible(false);
    Pages.SetPageVisible(tpDialupSessions, false);
  }
  // Without the peak-hour features the menu offers only "All Hours", so a saved on-peak or
  // off-peak filter could not be switched off from here. The saved setting itself is not changed
  // by this line.
  if (!ShowPeakHrFeatures) FHoursChecked = 0;

  // Every two seconds, and only while the General page is in view; the other pages are not polled.
  // The refresh counts as automatic, so it stops while a failure has paused them.
  Timer.SetInterval(2000);
  Timer.OnTimer = [this] {
    if (ActivePage() == tpGeneral) RunRefresh(true, [this] { RefreshGeneral(); });
  };
  Layout();
  CenterOn(nullptr);
  UpdateActions();
  FIdleHandler = Application().AddIdleHandler([this] { UpdateActions(); });
}

void TTotalsForm::CreateToolBar() {
  ToolBar.Create(Handle());
  ToolBar.AddButton(tbRefresh, "", TToolBar::isStandard, STD_REDOW);
  ToolBar.AddButton(tbUsers, "", TToolBar::isView, VIEW_NETCONNECT, TToolBar::bsWholeDropDown);
  ToolBar.AddButton(tbDisplay, "", TToolBar::isView, VIEW_DETAILS, TToolBar::bsWholeDropDown);
  ToolBar.AddSeparator();
  ToolBar.AddButton(tbExport, "", TToolBar::isStandard, STD_FILESAVE);
  ToolBar.AddButton(tbBackup, "", TToolBar::isStandard, STD_COPY);
  ToolBar.AddButton(tbRestore, "", TToolBar::isStandard, STD_FILEOPEN);
  ToolBar.AddButton(tbReset, "", TToolBar::isStandard, STD_DELETE, TToolBar::bsDropDown);
  ToolBar.OnClick = [this](int Id) { ButtonClick(Id); };
  ToolBar.OnDropDown = [this](int Id) { ButtonDropDown(Id); };
  // Only the buttons that save, replace or clear data are hidden in a read-only window; Export
  // stays.
  for (int Id : {tbBackup, tbRestore, tbReset}) ToolBar.SetButtonVisible(Id, !FReadOnly);
}

void TTotalsForm::CreateGeneralPage(HWND P) {
  const int Rows[4] = {100, 126, 152, 178};
  for (int I = 0; I < 4; ++I) {
    RowHeadings[I].Create(P, "", 24, Rows[I], 150, 18);
    LeftValues[I].Create(P, "", 190, Rows[I], 170, 18);
    RightValues[I].Create(P, "", 380, Rows[I], 170, 18);
  }
  lblLeftPane.Create(P, "", 190, 24, 170, 18);
  lblRightPane.Create(P, "", 380, 24, 170, 18);
  lbLeftPaneSub.Create(P, "", 190, 46, 170, 40);
  lbRightPaneSub.Create(P, "", 380, 46, 170, 40);
  lblLeftPane.OnClick = [this] { PaneModeLabelClick(false); };
  lblRightPane.OnClick = [this] { PaneModeLabelClick(true); };
}

void TTotalsForm::CreateCustomPage(HWND P) {
  gbDates.Create(P, "", 6, 2, 420, 50);
  lblDateFrom.Create(P, "", 16, 24, 64, 18);
  DateCustomFrom.Create(P, 82, 20, 110, 22);
  lblDateTo.Create(P, "", 206, 24, 52, 18);
  DateCustomTo.Create(P, 260, 20, 110, 22);
  ButtonCustomMonth.Create(P, "4", 378, 19, 26, 24);
  // "4" is a small arrow in Webdings.
  LOGFONTW Font{};
  // A negative height asks for the character height rather than the cell height. The symbol
  // character set is needed for the font mapper to choose Webdings; with another one, the button
  // could show a plain digit 4.
  Font.lfHeight = -ScaleByDPI(14);
  Font.lfCharSet = SYMBOL_CHARSET;
  lstrcpyW(Font.lfFaceName, L"Webdings");
  // WM_SETFONT does not hand over ownership, so the form keeps the handle and deletes it in its
  // destructor.
  FArrowFont = CreateFontIndirectW(&Font);
  SendMessageW(ButtonCustomMonth.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(FArrowFont), TRUE);
  // A changed date only picks other days out of FDays; the database is not read.
  DateCustomFrom.OnChange = [this] { RefreshCustom(); };
  DateCustomTo.OnChange = [this] { RefreshCustom(); };
  ButtonCustomMonth.OnClick = [this] { ButtonCustomMonthClick(); };
}

// Takes working copies of the saved options, which FormDestroy writes back. The hours value must
// be 0, 1 or 2, as it is later compared with the menu's items.
void TTotalsForm::InitControls() {
  DateCustomFrom.SetDay(CustomDateFrom);
  DateCustomTo.SetDay(CustomDateTo);
  FChartChecked = EnableChart;
  TFX_ASSERT(HoursShown <= 2);
  FHoursChecked = HoursShown;
  FStackedAtOpen = StackedChart;
}

// Does its work once per page and ignores a page number out of range. The flag is set first, so a
// nested call for the same page returns at once instead of making the windows twice.
void TTotalsForm::BuildPage(int Page) {
  if (Page < 0 || Page >= tpPageCount || FBuilt[Page]) return;
  FBuilt[Page] = true;
  const HWND Window = Pages.Page(Page).Handle();
  if (TUsagePanel* Panel = PanelOfPage(Page)) {
    const int N = PanelNumber(Page);
    const char* const Titles[] = {"Date", "Week", "Month", "Date"};
    // The bounds are a placeholder; LayoutPage at the end sets the real ones.
    Panel->Create(Window, {0, 0, 100, 100});
    Panel->Init();
    Panel->SetTitle(Translate(Titles[N]));
    Panel->ShowTotal = true;
    Panel->TotalOnTop = ShowTotalOnTop;
    // Bit N holds the chart mode of panel N. With 5 (binary 0101), panels 0 and 2, per day and per
    // month, open stacked, and panels 1 and 3 do not.
    Panel->SetStacked((FStackedAtOpen >> N) & 1);
    Panel->ShowChart(FChartChecked);
  } else {
    const TTotalsPageFactory* Factory = Page == tpAtGlance         ? &FSeams.AtGlance
                                        : Page == tpDialupSessions ? &FSeams.DialupSessions
                                        : Page == tpHourly         ? &FSeams.Hourly
                                                                   : nullptr;
    // A page without a factory, or whose factory returns nullptr, keeps an empty entry in
    // FContents; the other methods test for that and leave the page blank.
    if (Factory && *Factory) FContents[Page] = (*Factory)(*this, Window);
    if (FContents[Page]) FContents[Page]->ShowChart(FChartChecked);
  }
  // Has to follow the creation of the contents, because it walks the child windows that exist at
  // this moment, nested ones included.
  if (VolumeUnit != 0) EnumChildWindows(Window, RightAlignList, 0);
  LayoutPage(Page, Pages.PageSize());
}

// The number is also the panel's bit in the saved StackedChart value, so renumbering would give
// saved chart modes to the wrong pages.
int TTotalsForm::PanelNumber(int Page) {
  switch (Page) {
    case tpDaily: return 0;
    case tpWeekly: return 1;
    case tpMonthly: return 2;
    case tpCustom: return 3;
    default: return -1;
  }
}

// The controls are created with empty texts and get their captions here.
void TTotalsForm::TranslateTexts() {
  ToolBar.SetCaption(tbRefresh, Translate("&Refresh"));
  ToolBar.SetHint(tbRefresh, Translate("Refresh the display"));
  ToolBar.SetCaption(tbUsers, Translate("&Users"));
  ToolBar.SetHint(tbUsers, Translate("User-specific usage report"));
  ToolBar.SetCaption(tbDisplay, Translate("&Display"));
  ToolBar.SetHint(tbDisplay, Translate("Display Options"));
  ToolBar.SetCaption(tbExport, Translate("&Export"));
  ToolBar.SetHint(tbExport, Translate("Export data to a file"));
  ToolBar.SetCaption(tbBackup, Translate("&Backup"));
  ToolBar.SetHint(tbBackup, Translate("Backup usage data"));
  ToolBar.SetCaption(tbRestore, Translate("Re&store"));
  ToolBar.SetHint(tbRestore, Translate("Restore usage data"));
  ToolBar.SetCaption(tbReset, Translate("Rese&t"));
  ToolBar.SetHint(tbReset, Translate("Reset usage data"));
  for (int I = 0; I < tpPageCount; ++I) Pages.SetPageCaption(I, Translate(PageCaptions[I]));
  const char* Headings[] = {"Received", "Sent", "Total", "Dial-up duration"};
  for (int I = 0; I < 4; ++I) RowHeadings[I].SetText(Translate(Headings[I]));
  gbDates.SetText(Translate("Dates"));
  lblDateFrom.SetText(Translate("Date From"));
  lblDateTo.SetText(Translate("Date To"));
  SetPaneTitles();
}

void TTotalsForm::SetPaneTitles() {
  lblLeftPane.SetText(PaneLabelText(GeneralLeftPaneMode, QuotaSetup));
  lblRightPane.SetText(PaneLabelText(GeneralRightPaneMode, QuotaSetup));
}

// WM_SIZE can arrive before the pages have a window, for instance from SetClientSize in
// FormCreate; there is nothing to place then. The toolbar is sized first because its height
// decides where the page area starts.
void TTotalsForm::Layout() {
  if (!Pages.Handle()) return;
  ToolBar.AutoSize();
  RECT C;
  GetClientRect(Handle(), &C);
  const int Border = ScaleByDPI(8);
  Pages.Place({Border, ToolBar.Height() + ScaleByDPI(10), C.right - Border, C.bottom - Border});
  const SIZE Size = Pages.PageSize();
  for (int Page = 0; Page < tpPageCount; ++Page) LayoutPage(Page, Size);
}

void TTotalsForm::LayoutPage(int Page, SIZE Size) {
  // A page not built yet is skipped without loss, since BuildPage lays it out itself. On the
  // Custom page the panel starts at 58, below the dates box, which ends at 2 + 50 = 52.
  if (!FBuilt[Page]) return;
  const int M = ScaleByDPI(4);
  if (TUsagePanel* P = PanelOfPage(Page))
    P->SetBounds({M, Page == tpCustom ? ScaleByDPI(58) : M, Size.cx - M, Size.cy - M});
  else if (ITotalsPageContent* C = PageContent(Page))
    C->Resize(Size.cx, Size.cy);
}

// Toolbar commands and TM_REFRESHSTATS end here; the other messages go on to TForm after the
// form's own part.
void TTotalsForm::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_COMMAND:
      if (ToolBar.HandleCommand(M.WParam, M.LParam)) {
        M.Result = 0;
        return;
      }
      break;
    case WM_SIZE: Layout(); break;
    case WM_GETMINMAXINFO: {
      auto* Info = reinterpret_cast<MINMAXINFO*>(M.LParam);
      // The smallest size the user can drag the window to, borders included.
      Info->ptMinTrackSize = {ScaleByDPI(394), ScaleByDPI(315)};
      break;
    }
    case WM_ACTIVATE:
      if (LOWORD(M.WParam) != WA_INACTIVE) FormActivate();
      break;
    case TM_REFRESHSTATS: TMRefreshStats(); M.Result = 0; return;
    default: break;
  }
  TForm::WndProc(M);
}

// The refresh is posted rather than run, so the activation message is finished before any reading
// starts or an error box can open.
void TTotalsForm::FormActivate() {
  ApplyChartVisibility();
  PostMessageW(Handle(), TM_REFRESHSTATS, 0, 0);
}

// Both steps share one RunRefresh, so a failure of the first skips the second and brings a single
// box.
void TTotalsForm::TMRefreshStats() {
  RunRefresh(true, [this] {
    // A report page reads the days itself; the others keep them fresh for a later switch.
    if (!IsReportPage(ActivePage())) RefreshDays();
    RefreshPage(true);
  });
}

void TTotalsForm::acRefreshExecute() {
  // Passing false lets the user's refresh run while the automatic ones are paused; its success
  // ends the pause.
  RunRefresh(false, [this] { RefreshPage(true); });
}

void TTotalsForm::RunRefresh(bool Automatic, const std::function<void()>& Refresh) {
  // The error box reactivates the window when it closes, and the timer ticks inside it: a lasting
  // failure would otherwise bring the box back at once, or stack one every tick.
  if (Automatic && FAutoRefreshPaused) return;
  try {
    Refresh();
    FAutoRefreshPaused = false;
  } catch (...) {
    // Must be set before the box opens: the box handles messages while it is up, and a timer tick
    // or an activation arriving then has to find the pause in place.
    FAutoRefreshPaused = true;
    Application().HandleException(std::current_exception());
  }
}

void TTotalsForm::ReadFailed(std::exception_ptr Error) {
  FAutoRefreshPaused = true;
  Application().HandleException(Error);
}

ITotalsPageContent* TTotalsForm::PageContent(int Page) const {
  return Page >= 0 && Page < tpPageCount ? FContents[Page].get() : nullptr;
}

std::function<TListViewModel(bool Raw)> TTotalsForm::ExportRows() {
  const int Page = ActivePage();
  if (const TUsagePanel* Panel = PanelOfPage(Page)) return Panel->ExportRows();
  const ITotalsPageContent* Content = PageContent(Page);
  return Content ? Content->ExportRows() : nullptr;
}

// Returns nullptr for a page without a usage panel, which callers take as the sign to look for a
// PageContent instead.
TUsagePanel* TTotalsForm::PanelOfPage(int Page) {
  switch (Page) {
    case tpDaily: return &DailyPanel;
    case tpWeekly: return &WeeklyPanel;
    case tpMonthly: return &MonthlyPanel;
    case tpCustom: return &CustomPanel;
    default: return nullptr;
  }
}

void TTotalsForm::SetRawNumbers(bool Raw) {
  const int Page = ActivePage();
  if (TUsagePanel* Panel = PanelOfPage(Page)) {
    // Refilled from the days read last, as showing the page does.
    Panel->SetRawNumbers(Raw);
    PagesChange();
  } else if (ITotalsPageContent* C = PageContent(Page)) {
    C->SetRawNumbers(Raw);
  }
}

// Showing a page can build it through OnShowing, so the panel or content is looked up only
// afterwards. The page is read back from Pages instead of trusting the argument. FExportList
// merely points into the page's contents, and being null is what disables Export.
void TTotalsForm::SetActivePage(int Page) {
  Pages.SetActivePage(Page);
  const int Active = ActivePage();
  TUsagePanel* Panel = PanelOfPage(Active);
  ITotalsPageContent* Content = PageContent(Active);
  FExportList = Panel ? &Panel->ListView() : Content ? Content->ExportList() : nullptr;
}

// Fills the page from the days read last, without a new database read for the day-based pages. The
// repeated SetActivePage brings FExportList in line with the new page. A switch counts as the
// user's action, so it runs even during a pause.
void TTotalsForm::PagesChange() {
  SetActivePage(ActivePage());
  const int Page = ActivePage();
  RunRefresh(false, [&] {
    switch (Page) {
      case tpGeneral: RefreshGeneral(); break;
      case tpDaily: RefreshDaily(); break;
      case tpWeekly: RefreshWeekly(); break;
      case tpMonthly: RefreshMonthly(); break;
      case tpCustom: RefreshCustom(); break;
      default:
        if (ITotalsPageContent* C = PageContent(Page)) C->PageShown();
        break;
    }
  });
  UpdateCaption();
  UpdateActions();
}

// The three period pages are refilled together after one read of the days, so they agree with each
// other. The full refresh serves changes that concern every page, such as another user filter;
// pages not built are passed over by the called methods.
void TTotalsForm::RefreshPage(bool OnlyActive) {
  auto Content = [this](int Page) {
    if (ITotalsPageContent* C = PageContent(Page)) C->Refresh();
  };
  if (OnlyActive) {
    switch (ActivePage()) {
      case tpGeneral: RefreshGeneral(); break;
      case tpDaily:
      case tpWeekly:
      case tpMonthly:
        RefreshDays();
        RefreshDaily();
        RefreshWeekly();
        RefreshMonthly();
        break;
      case tpCustom:
        RefreshDays();
        RefreshCustom();
        break;
      default: Content(ActivePage()); break;
    }
    return;
  }
  RefreshGeneral();
  RefreshDays();
  RefreshDaily();
  RefreshWeekly();
  RefreshMonthly();
  Content(tpHourly);
  Content(tpAtGlance);
  RefreshCustom();
  Content(tpDialupSessions);
}

void TTotalsForm::UpdateCaption() {
  SetCaption(TotalsCaption(FUserFilterOn, FUserFilterName, Translate("All Users Combined"), ActivePage(), FHoursChecked));
}

// caFree makes closing destroy the window, so the page in view is remembered here for the next
// one.
void TTotalsForm::FormClose(TCloseAction& Action) {
  LastPage = ActivePage();
  Action = caFree;
}

// The timer and the idle handler go first because both call back into the form. The options are
// then copied to the global settings, and SaveSettings comes last so that it finds the new values.
void TTotalsForm::FormDestroy() {
  Timer.OnTimer = nullptr;
  Application().RemoveIdleHandler(FIdleHandler);
  FIdleHandler = 0;
  int32_t Stacked = 0;
  for (int Page : {tpDaily, tpWeekly, tpMonthly, tpCustom}) {
    // The reverse of the reading in BuildPage: if only the weekly (1) and custom (3) panels are
    // stacked, the result is 2 + 8 = 10.
    const int N = PanelNumber(Page);
    // A page never shown keeps the mode it was opened with.
    if (FBuilt[Page] ? PanelOfPage(Page)->IsStacked() : ((FStackedAtOpen >> N) & 1)) Stacked |= 1 << N;
  }
  StackedChart = Stacked;
  CustomDateFrom = DateCustomFrom.Day();
  CustomDateTo = DateCustomTo.Day();
  EnableChart = FChartChecked;
  // Released while the form still exists, as the factories were given a reference to it.
  for (auto& Content : FContents) Content.reset();
  FDays.clear();
  if (FSeams.SaveSettings) FSeams.SaveSettings();
}

// --- commands

bool TTotalsForm::acUsersEnabled() const { return UsersFilterAvailable(ActivePage()); }
bool TTotalsForm::PeakHourItemsShown() const { return ShowPeakHrFeatures; }
bool TTotalsForm::acReportPageEnabled() const { return IsReportPage(ActivePage()); }

bool TTotalsForm::acResetSessionEnabled() const {
  return ResetSessionAvailable(ActivePage(), GeneralLeftPaneMode, GeneralRightPaneMode, GraphSummaryEnabled,
                               GraphInfoMode);
}

// Also runs as the idle handler, so it should stay cheap and free of database reads.
void TTotalsForm::UpdateActions() {
  ToolBar.SetButtonEnabled(tbUsers, acUsersEnabled());
  ToolBar.SetButtonEnabled(tbExport, acExportEnabled());
}

void TTotalsForm::ButtonClick(int Id) {
  // A command can wait with the messages handled (a flush while another process writes): a second
  // click meanwhile starts nothing.
  auto Run = [this](const std::function<void(TTotalsForm&)>& Command) {
    // One flag serves all four data commands, so a Backup that is still waiting also holds off a
    // Reset. An empty command is simply skipped.
    const TReentryGuard Guard(FCommandRunning);
    if (Command && Guard.Entered()) Command(*this);
  };
  switch (Id) {
    case tbRefresh: acRefreshExecute(); break;
    case tbExport: Run(FSeams.Export); break;
    case tbBackup: Run(FSeams.Backup); break;
    case tbRestore: Run(FSeams.Restore); break;
    case tbReset: Run(FSeams.Reset); break;
    // Users and Display have no command of their own; a click on them opens their menu.
    default: ButtonDropDown(Id); break;
  }
  UpdateActions();
}

// Identifiers must start at 1, since 0 is the result when the menu is dismissed without a choice.
// A null Under places the menu at the pointer.
UINT TTotalsForm::PopupMenu(const std::vector<std::tuple<UINT, std::string, UINT>>& Items, const RECT* Under) {
  HMENU Menu = CreatePopupMenu();
  for (const auto& [Id, Caption, Flags] : Items) {
    if (Flags & mfSeparator) {
      AppendMenuW(Menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    // Kept in a local variable because dwTypeData needs a writable pointer that is valid during
    // the insertion; the menu makes its own copy.
    std::wstring Text = ToWide(Caption);
    MENUITEMINFOW Info{};
    Info.cbSize = sizeof Info;
    Info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_FTYPE;
    Info.fType = (Flags & mfRadio) ? MFT_RADIOCHECK : 0;
    Info.fState = ((Flags & mfChecked) ? MFS_CHECKED : 0) | ((Flags & mfDisabled) ? MFS_DISABLED : 0) |
                  ((Flags & mfDefault) ? MFS_DEFAULT : 0);
    Info.wID = Id;
    Info.dwTypeData = Text.data();
    // TRUE means by position, and the current count as the position appends the item.
    InsertMenuItemW(Menu, GetMenuItemCount(Menu), TRUE, &Info);
  }
  POINT At;
  if (Under)
    At = {Under->left, Under->bottom};
  else
    GetCursorPos(&At);
  // TPM_RETURNCMD returns the chosen identifier directly, and TPM_NONOTIFY keeps the menu from
  // also sending it as a WM_COMMAND, which WndProc would offer to the toolbar.
  const UINT Chosen = static_cast<UINT>(TrackPopupMenu(Menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN,
                                                       At.x, At.y, 0, Handle(), nullptr));
  DestroyMenu(Menu);
  return Chosen;
}

void TTotalsForm::ButtonDropDown(int Id) {
  const RECT Under = ToolBar.ButtonScreenRect(Id);
  std::vector<std::tuple<UINT, std::string, UINT>> Items;
  if (Id == tbUsers) {
    if (!acUsersEnabled()) return;
    // Identifiers are the index plus 1: choosing the third item, index 2, returns 3 and ends in
    // UsersMenuItemClick(2).
    for (size_t I = 0; I < FUsersMenu.Items.size(); ++I)
      Items.emplace_back(static_cast<UINT>(I + 1), FUsersMenu.Items[I].Caption,
                         mfRadio | (static_cast<int>(I) == FUsersMenu.Checked ? UINT(mfChecked) : 0u) |
                             (FUsersMenu.Items[I].Default ? UINT(mfDefault) : 0u));
    if (const UINT Chosen = PopupMenu(Items, &Under)) UsersMenuItemClick(static_cast<int>(Chosen) - 1);
  } else if (Id == tbDisplay) {
    // Outside the report pages the options remain visible but are greyed.
    const UINT Off = acReportPageEnabled() ? 0u : UINT(mfDisabled);
    Items.emplace_back(1, Translate("&Show Chart"), Off | (FChartChecked ? UINT(mfChecked) : 0u));
    Items.emplace_back(0, "", mfSeparator);
    const char* Hours[] = {"&All Hours", "O&n-peak Hours", "O&ff-peak Hours"};
    // The hour items take 10 to 12, apart from the chart's 1. Off-peak returns 12, and 12 - 10 = 2
    // is its filter value. A dismissed menu returns 0 and matches neither test below.
    for (UINT H = 0; H < (PeakHourItemsShown() ? 3u : 1u); ++H)
      Items.emplace_back(10 + H, Translate(Hours[H]), Off | mfRadio | (H == FHoursChecked ? UINT(mfChecked) : 0u));
    const UINT Chosen = PopupMenu(Items, &Under);
    if (Chosen == 1) acChartExecute();
    if (Chosen >= 10) HourChangeExecute(static_cast<uint8_t>(Chosen - 10));
  } else if (Id == tbReset) {
    Items.emplace_back(1, Translate("Current session"), acResetSessionEnabled() ? 0u : UINT(mfDisabled));
    if (PopupMenu(Items, &Under) == 1) acResetSessionExecute();
  }
  UpdateActions();
}

void TTotalsForm::acChartExecute() {
  FChartChecked = !FChartChecked;
  ApplyChartVisibility();
}

// Reaches only pages already built; a page built later takes FChartChecked in BuildPage.
void TTotalsForm::ApplyChartVisibility() {
  for (int Page : {tpDaily, tpWeekly, tpMonthly, tpCustom})
    if (FBuilt[Page]) PanelOfPage(Page)->ShowChart(FChartChecked);
  for (auto& Content : FContents)
    if (Content) Content->ShowChart(FChartChecked);
}

// The hours filter is part of the day query, so the days are read again before the pages are
// refilled. The setting is updated at once, not when the window is destroyed.
void TTotalsForm::HourChangeExecute(uint8_t Hours) {
  TFX_ASSERT(Hours <= 2);
  FHoursChecked = Hours;
  HoursShown = Hours;
  RefreshDays();
  RefreshDaily();
  RefreshWeekly();
  RefreshMonthly();
  RefreshCustom();
  UpdateCaption();
}

void TTotalsForm::acResetSessionExecute() {
  TFX_ASSERT(DiskDB);
  {
    // The inner block releases the lock before RefreshGeneral reads the database again.
    TSQLiteLock Lock(*DiskDB);
    DiskDB->ResetSession();
  }
  RefreshGeneral();
}

// --- users

void TTotalsForm::BuildUsersMenu() {
  // Works in two steps: a menu without stored names is usable at once, and the worker's answer
  // later replaces it. The filter is reset in the first step only.
  TFX_ASSERT(DiskDB);
  const std::string AllUsers = Translate("All Users Combined"), Local = DiskDB->RowUser();
  const std::string WindowsUser = GetCurrentUserName();
  const bool LoggedOnly = LoggedUserUsageOnly;
  // The filter follows from the settings alone; the names come from years of rows, read on a worker.
  FUsersMenu = UsersMenuOf({}, AllUsers, Local, LoggedOnly, WindowsUser);
  SetUserFilter(FUsersMenu.FilterOn, FUsersMenu.FilterName);
  // The outer function is the worker's half: it uses the connection it is given and copies of the
  // settings. Only the function it returns changes the form's fields.
  FUsersRead.Start([this, Sync = SyncInstances, AllUsers, Local, LoggedOnly, WindowsUser](TSQLiteDB& DB, bool Summed) {
    // Held by a shared pointer because a std::function must be copyable and a captured vector
    // would be const inside the lambda; this way the names can be moved out.
    auto Names = std::make_shared<std::vector<std::string>>(StoredUserNames(DB, Summed, Sync));
    return [this, Names, AllUsers, Local, LoggedOnly, WindowsUser] {
      TUsersMenu Menu = UsersMenuOf(std::move(*Names), AllUsers, Local, LoggedOnly, WindowsUser);
      // A pick made meanwhile stays checked.
      Menu.Checked = 0;
      // Item 0 stands for all users, so the search starts at 1. With the filter off the loop ends
      // immediately and item 0 stays checked.
      for (size_t I = 1; I < Menu.Items.size() && FUserFilterOn; ++I)
        if (Menu.Items[I].Caption == FUserFilterName) Menu.Checked = static_cast<int>(I);
      FUsersMenu = std::move(Menu);
    };
  });
}

// Changes only the filter and the caption; the caller has to refresh the pages.
void TTotalsForm::SetUserFilter(bool On, const std::string& Name) {
  FUserFilterOn = On;
  FUserFilterName = Name;
  UpdateCaption();
}

void TTotalsForm::UsersMenuItemClick(int Index) {
  if (Index < 0 || Index >= static_cast<int>(FUsersMenu.Items.size())) return;
  FUsersMenu.Checked = Index;
  // The position decides, not the caption: item 0 turns the filter off, and any other item filters
  // by its caption as the user name.
  if (Index == 0)
    SetUserFilter(false, "");
  else
    SetUserFilter(true, FUsersMenu.Items[Index].Caption);
  RefreshPage(false);
}

// --- General page

void TTotalsForm::RefreshGeneral() {
  TFX_ASSERT(DiskDB);
  const TUnitFormat Units = CurrentUnitFormat();
  // An empty name is passed when no filter is on.
  const std::string User = FUserFilterOn ? FUserFilterName : "";
  const std::pair<uint8_t, std::pair<std::array<TLabel, 4>*, TLabel*>> Panes[] = {
      {GeneralLeftPaneMode, {&LeftValues, &lbLeftPaneSub}}, {GeneralRightPaneMode, {&RightValues, &lbRightPaneSub}}};
  for (const auto& [Mode, Labels] : Panes) {
    const TUsageSum S = PaneModeUsage(*DiskDB, Mode, User, QuotaSetup);
    auto& Values = *Labels.first;
    Values[0].SetText(FormatVolume(Units, S.In));
    Values[1].SetText(FormatVolume(Units, S.Out));
    Values[2].SetText(FormatVolume(Units, S.In + S.Out));
    // A negative duration is clamped first; converted directly, -1 would become 4294967295
    // seconds.
    Values[3].SetText(FormatDuration(Units, static_cast<uint32_t>(std::max(S.DialupSeconds, 0))));
    Labels.second->SetText(S.Caption);
  }
}

void TTotalsForm::PaneModeLabelClick(bool Right) {
  const uint8_t Current = Right ? GeneralRightPaneMode : GeneralLeftPaneMode;
  // The menu's order differs from the modes' order: the session comes before "Since".
  const uint8_t Order[] = {pmToday, pmThisWeek, pmThisMonth, pmThisYear, pmModeCount, pmSlidingWindow, pmSession, pmSince};
  std::vector<std::tuple<UINT, std::string, UINT>> Items;
  for (uint8_t Mode : Order) {
    // pmModeCount is no valid mode, so it serves as the separator's mark in the list. The other
    // identifiers are the mode plus 1, as a mode of 0 would look like a dismissed menu; the choice
    // subtracts it again.
    if (Mode == pmModeCount)
      Items.emplace_back(0, "", mfSeparator);
    else
      Items.emplace_back(Mode + 1u, PaneModeTitle(Mode, QuotaSetup), mfRadio | (Mode == Current ? UINT(mfChecked) : 0u));
  }
  if (const UINT Chosen = PopupMenu(Items, nullptr)) PaneModeMenuItemClick(Right, static_cast<uint8_t>(Chosen - 1));
}

// Writes the global setting itself, so the titles and both panes are brought up to date right
// after it.
void TTotalsForm::PaneModeMenuItemClick(bool Right, uint8_t Mode) {
  TFX_ASSERT(Mode < pmModeCount);
  (Right ? GeneralRightPaneMode : GeneralLeftPaneMode) = Mode;
  SetPaneTitles();
  RefreshGeneral();
}

// --- the per-day, per-week, per-month and custom pages

void TTotalsForm::RefreshDays() {
  // The one place that fills FDays. The user and hours filters and the sort order are applied in
  // the query, so a change to any of them needs a new read; regrouping or picking a date range
  // does not.
  TFX_ASSERT(DiskDB);
  TDaysQuery Q;
  Q.SyncInstances = SyncInstances;
  Q.UserFilterOn = FUserFilterOn;
  Q.UserName = FUserFilterName;
  Q.HoursShown = FHoursChecked;
  Q.Descending = DescendingOrderInReports;
  LoadDays(*DiskDB, Q, DayNumberOf(GetAdjustedNow()), FDays);
}

void TTotalsForm::SetQuotaThreshold(TUsagePanel& Panel, uint8_t QuotaType) {
  // Only the panel whose period matches the quota's type gets a threshold: a monthly quota marks
  // the per-month panel and leaves the daily and weekly ones untouched.
  if (QuotaSetup.QuotaType == QuotaType) Panel.SetThreshold(QuotaSetup.QuotaTraffic, QuotaSetup.GetTotalAllowance());
}

// The caller brackets this with BeginFill and EndFill. The formats are fetched once, so all rows
// of a fill use the same ones.
void TTotalsForm::FillDayPanel(TUsagePanel& Panel, const std::vector<TDayRecord>& Days) {
  const auto F = Locale().Formats();
  for (const TDayRecord& D : Days)
    Panel.AddRow(DayCaption(D.Day, *F), DayChartCaption(D.Day, *F), D.Received, D.Sent, D.DialupSeconds,
                 {D.Day, D.Received, D.Sent, D.DialupSeconds});
}

void TTotalsForm::RefreshDaily() {
  if (!FBuilt[tpDaily]) return;
  DailyPanel.BeginFill();
  SetQuotaThreshold(DailyPanel, qtDaily);
  FillDayPanel(DailyPanel, FDays);
  DailyPanel.EndFill();
}

void TTotalsForm::FillPeriodPanel(TUsagePanel& Panel, bool Monthly) {
  Panel.BeginFill();
  SetQuotaThreshold(Panel, Monthly ? qtMonthly : qtWeekly);
  const auto F = Locale().Formats();
  // Sums come from the days in memory. A period's row carries its first day as its date, and
  // PeriodCaption returns the list's caption while writing the chart's shorter use into Chart.
  for (const auto& P : GroupDays(FDays, Monthly, DescendingOrderInReports)) {
    std::string Chart;
    const std::string Caption = PeriodCaption(*P, Monthly, *F, Chart);
    Panel.AddRow(Caption, Chart, P->Received, P->Sent, P->DialupSeconds,
                 {P->StartDay, P->Received, P->Sent, P->DialupSeconds});
  }
  Panel.EndFill();
}

void TTotalsForm::RefreshWeekly() {
  if (FBuilt[tpWeekly]) FillPeriodPanel(WeeklyPanel, false);
}

void TTotalsForm::RefreshMonthly() {
  if (FBuilt[tpMonthly]) FillPeriodPanel(MonthlyPanel, true);
}

// Takes a subset of FDays, so the user and hours filters already apply. No quota threshold is set
// for a free range of dates.
void TTotalsForm::RefreshCustom() {
  if (!FBuilt[tpCustom]) return;
  CustomPanel.BeginFill();
  FillDayPanel(CustomPanel, DaysInRange(FDays, DateCustomFrom.Day(), DateCustomTo.Day()));
  CustomPanel.EndFill();
}

void TTotalsForm::ButtonCustomMonthClick() {
  std::vector<std::tuple<UINT, std::string, UINT>> Items;
  for (size_t I = 0; I < FCustomMonths.size(); ++I) Items.emplace_back(static_cast<UINT>(I + 1), FCustomMonths[I].Caption, 0);
  if (const UINT Chosen = PopupMenu(Items, nullptr)) CustomMonthItemClick(static_cast<int>(Chosen) - 1);
}

// The index is checked because this is also callable from outside the menu. Both dates are set
// before the final refill, so that one shows the complete month.
void TTotalsForm::CustomMonthItemClick(int Index) {
  if (Index < 0 || Index >= static_cast<int>(FCustomMonths.size())) return;
  int32_t From = 0, To = 0;
  CustomMonthRange(FCustomMonths[Index].Day, From, To);
  DateCustomFrom.SetDay(From);
  DateCustomTo.SetDay(To);
  RefreshCustom();
}

// --- opening

void ShowTotalsForm(bool ReadOnly) {
  // At most one window is opened through here. A window already open keeps the read-only state it
  // was created with.
  if (TTotalsForm* Open = Screen().FindForm<TTotalsForm>()) {
    Open->BringToFrontAndFlash();
    return;
  }
  ShowSelfFreeingForm<TTotalsForm>(ReadOnly);
}

void RefreshTotalsForm() {
  // Uses the user's refresh, so it also runs during a pause of the automatic ones and can end it.
  if (TTotalsForm* Open = Screen().FindForm<TTotalsForm>()) Open->acRefreshExecute();
}
