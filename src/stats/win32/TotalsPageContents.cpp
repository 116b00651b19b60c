/*
 * Wraps three page classes in the statistics window's content interface and bundles them with the
 * window's data commands as callbacks. Each adapter owns its page, forwards the window's calls to
 * it and sends its read errors to the form. The command callbacks build a new TUsageCommandUI on
 * the form's handle for every run; Restore and Reset update the form only when their command
 * returns true.
 */
#include "stats/win32/TotalsPageContents.h"

#include <memory>

#include "common/Language.h"
#include "stats/win32/AtGlancePage.h"
#include "stats/win32/DialupSessionsPage.h"
#include "stats/win32/HourlyRatesPage.h"

namespace {

// A failed read on a worker is the window's refresh failure.
template <class TPage> void ReportReadsTo(TTotalsForm& Form, TPage& Page) {
  // The handler keeps a reference to the form, so the form has to outlive the page.
  Page.SetOnReadError([&Form](std::exception_ptr Error) { Form.ReadFailed(Error); });
}

class TAtGlanceContent : public ITotalsPageContent {
public:
  TAtGlanceContent(TTotalsForm& Form, HWND Page) : FPage(Page) { ReportReadsTo(Form, FPage); }
  void Refresh() override { FPage.Refresh(); }
  TListView* ExportList() override { return &FPage.ListView(); }
  void Resize(int, int) override { FPage.Resize(); }
  void SetRawNumbers(bool Raw) override { FPage.SetRawNumbers(Raw); }

private:
  TAtGlancePage FPage;
};

class TDialupSessionsContent : public ITotalsPageContent {
public:
  TDialupSessionsContent(TTotalsForm& Form, HWND Page) : FPage(Page) { ReportReadsTo(Form, FPage); }
  void Refresh() override { FPage.Refresh(); }
  TListView* ExportList() override { return &FPage.ListView(); }
  void Resize(int, int) override { FPage.Resize(); }
  void SetRawNumbers(bool Raw) override { FPage.SetRawNumbers(Raw); }
  // ExportPage hands the returned function to UI.RunApart when that is set, so it may run on a
  // worker, away from the window's thread.
  std::function<TListViewModel(bool Raw)> ExportRows() const override { return FPage.ExportRows(); }

private:
  TDialupSessionsPage FPage;
};

// The hourly page follows the window's user filter.
class THourlyContent : public ITotalsPageContent {
public:
  THourlyContent(TTotalsForm& Form, HWND Page) : FForm(Form), FPage(Page) { ReportReadsTo(Form, FPage); }
  // The filter is read from the form on every refresh and not stored here, so a changed filter
  // shows at the next Refresh.
  void Refresh() override { FPage.Refresh(FForm.UserFilterOn(), FForm.UserFilterName()); }
  TListView* ExportList() override { return &FPage.ListView(); }
  void Resize(int, int) override { FPage.Resize(); }
  void SetRawNumbers(bool Raw) override { FPage.SetRawNumbers(Raw); }
  std::function<TListViewModel(bool Raw)> ExportRows() const override { return FPage.ExportRows(); }

private:
  TTotalsForm& FForm;
  THourlyRatesPage FPage;
};

}  // namespace

void ExportActivePage(TTotalsForm& Form, TUsageCommandUI& UI) {
  TListView* List = Form.ExportList();
  if (!List) return;
  // Rows made by ExportRows come first. Without them the list on screen is exported, switched to
  // raw numbers before and back after if the user chose bytes.
  ExportPage(UI, *List, Form.Pages.PageCaption(Form.ActivePage()), [&Form](bool Raw) { Form.SetRawNumbers(Raw); },
             [&Form] { return Form.ExportRows(); });
}

TTotalsSeams ProgramTotalsSeams(std::function<void()> SaveSettings, TUsageCommandHooks Hooks) {
  TTotalsSeams S;
  S.AtGlance = [](TTotalsForm& Form, HWND Page) { return std::make_unique<TAtGlanceContent>(Form, Page); };
  S.DialupSessions = [](TTotalsForm& Form, HWND Page) { return std::make_unique<TDialupSessionsContent>(Form, Page); };
  S.Hourly = [](TTotalsForm& Form, HWND Page) { return std::make_unique<THourlyContent>(Form, Page); };
  S.Export = [](TTotalsForm& Form) {
    TUsageCommandUI UI = WindowCommandUI(Form.Handle());
    ExportActivePage(Form, UI);
  };
  // The lambda holds its own copy of Hooks, which therefore stays usable after this function
  // returns.
  S.Backup = [Hooks](TTotalsForm& Form) {
    TUsageCommandUI UI = WindowCommandUI(Form.Handle());
    BackupUsageCommand(UI, Hooks);
  };
  S.Restore = [Hooks](TTotalsForm& Form) {
    TUsageCommandUI UI = WindowCommandUI(Form.Handle());
    // False covers a cancelled password or file prompt and a failed import. A backup that threw
    // still returns true, since the data may already be replaced, and the window must reload.
    if (!RestoreUsageCommand(UI, Hooks)) return;
    Form.BuildUsersMenu();
    Form.RefreshPage(false);
  };
  S.Reset = [Hooks](TTotalsForm& Form) {
    TUsageCommandUI UI = WindowCommandUI(Form.Handle());
    if (!ResetUsageCommand(UI, Hooks, Form.UserFilterOn(), Form.UserFilterName(), Translate("All Users Combined")))
      return;
    Form.RefreshPage(false);
    Form.BuildUsersMenu();
  };
  S.SaveSettings = std::move(SaveSettings);
  return S;
}
