#include "stats/win32/ReportsPage.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "common/FormatDateTime.h"
#include "common/Language.h"
#include "common/win32/Wide.h"
#include "engine/Settings.h"
#include "stats/win32/DocumentsFolder.h"
#include "stats/win32/EmailSettingsForm.h"
#include "ui/win32/MessageBox.h"
#include "ui/win32/ModalJob.h"

namespace {

constexpr int PageWidth = 610, PageHeight = 330;

const char* const OutputNames[] = {"E-mail", "File"};
const char* const PeriodNames[] = {"Daily", "Weekly", "Monthly"};
const char* const FormatNames[] = {"HTML", "CSV"};

// An index past the table gives an empty text rather than a read beyond its end: a period of 3 has
// no name, as PeriodNames ends at 2. Translated is false for the format names, which are shown as
// they stand.
template <size_t N>
std::string NameOf(const char* const (&Names)[N], uint8_t Value, bool Translated = true) {
  if (Value >= N) return {};
  return Translated ? Translate(Names[Value]) : Names[Value];
}

}  // namespace

TReportsPage::TReportsPage(HWND Parent, std::function<void()> OnChange) : FOnChange(std::move(OnChange)) {
  Page.Create(Parent, 0, 0, PageWidth, PageHeight);
  const HWND P = Page.Handle();
  lvReports.Create(P, 4, 4, 602, 170);
  for (const auto& [Caption, Width] : {std::pair{"Type", 90}, {"Target", 210}, {"Frequency", 100}, {"Format", 80},
                                       {"Due", 118}})
    lvReports.AddColumn(Caption, Width);
  lblReportOutput.Create(P, "", 4, 184, 150, 17);
  cmbReportOutput.Create(P, 4, 202, 150);
  lblReportTarget.Create(P, "", 162, 184, 444, 17);
  leReportTarget.Create(P, "", 162, 202, 444, 23);
  lblReportFreq.Create(P, "", 4, 232, 150, 17);
  cmbReportFreq.Create(P, 4, 250, 150);
  lblReportFormat.Create(P, "", 162, 232, 150, 17);
  cmbReportFormat.Create(P, 162, 250, 150);
  btnAddReport.Create(P, "", 4, 282, 110);
  btnEditReport.Create(P, "", 120, 282, 110);
  btnDeleteReport.Create(P, "", 236, 282, 110);
  btnTestReport.Create(P, "", 352, 282, 110);
  lbReportEmailSettings.Create(P, "", 4, 312, 400, 17);

  cmbReportOutput.OnChange = [this] {
    cmbReportOutputChange();
    UpdateActions();
  };
  cmbReportFormat.OnChange = cmbReportOutput.OnChange;
  cmbReportFreq.OnChange = [this] { UpdateActions(); };
  leReportTarget.OnChange = [this] { UpdateActions(); };
  lvReports.OnSelectionChange = [this] { lvReportsSelectItem(); };
  btnAddReport.OnClick = [this] { AddReport(); };
  btnEditReport.OnClick = [this] { UpdateReport(); };
  btnDeleteReport.OnClick = [this] { DeleteReport(); };
  btnTestReport.OnClick = [this] { TestReport(); };
  lbReportEmailSettings.OnClick = [this] {
    if (OnConfigureEmail) OnConfigureEmail();
  };
  OnMessage = [this](const std::string& Text, TMsgDlgType Type) {
    ShowMessageBox(GetAncestor(Page.Handle(), GA_ROOT), Text, Type);
  };
  OnConfigureEmail = [] { ShowEmailSettingsDialog(euReports); };
  TestContext = &TAutoReportContext::FromSettings;

  TranslateUI();
  cmbReportOutput.SetItemIndex(0);
  cmbReportFreq.SetItemIndex(0);
  cmbReportFormat.SetItemIndex(0);
  LoadFromSettings();
}

void TReportsPage::TranslateUI() {
  auto Fill = [](TComboBox& Box, std::vector<std::string> Items) {
    // The selection is kept by index, since the texts themselves change with the language.
    const int I = Box.ItemIndex();
    Box.SetItems(Items);
    Box.SetItemIndex(I);
  };
  const std::string_view Columns[] = {TranslatableText("Type"), TranslatableText("Target"),
                                      TranslatableText("Frequency"), TranslatableText("Format"), TranslatableText("Due")};
  for (int I = 0; I < 5; ++I) lvReports.SetColumnCaption(I, Translate(Columns[I]));
  lblReportOutput.SetText(Translate("Type"));
  lblReportFreq.SetText(Translate("Frequency"));
  lblReportFormat.SetText(Translate("Format"));
  Fill(cmbReportOutput, {Translate("E-mail"), Translate("File")});
  Fill(cmbReportFreq, {Translate("Daily"), Translate("Weekly"), Translate("Monthly")});
  Fill(cmbReportFormat, {"HTML", "CSV"});
  btnAddReport.SetText(Translate("Add"));
  btnEditReport.SetText(Translate("Update"));
  btnDeleteReport.SetText(Translate("Delete"));
  btnTestReport.SetText(Translate("Test"));
  lbReportEmailSettings.SetText(Translate("Configure e-mail settings"));
  cmbReportOutputChange();
}

void TReportsPage::LoadFromSettings() {
  RefreshReportList();
  cmbReportOutputChange();
  UpdateActions();
}

void TReportsPage::RefreshReportList() {
  // Clearing the list drops the selection, so it is noted first and set again below if that row
  // still exists. After the last of three rows is deleted, index 2 is no longer below the count of
  // 2 and nothing is selected.
  const int Selected = lvReports.SelectedIndex();
  // Works on a copy, so the rows are built without holding SettingsLock here.
  const auto Items = CopySetting(AutoReportList);
  const auto Formats = Locale().Formats();
  lvReports.Clear();
  for (const auto& R : Items) {
    TListItemModel Row;
    Row.Caption = NameOf(OutputNames, R.Output);
    Row.SubItems = {R.Target, NameOf(PeriodNames, R.Period), NameOf(FormatNames, R.Format, false),
                    R.Period <= 2 ? FormatDayPicture(Formats->ShortDateFormat, GetDueDate(R), *Formats) : ""};
    lvReports.AddItem(Row);
  }
  if (Selected >= 0 && Selected < lvReports.ItemCount()) lvReports.SetSelectedIndex(Selected);
  UpdateActions();
}

void TReportsPage::cmbReportOutputChange() {
  const int Output = std::max(cmbReportOutput.ItemIndex(), 0);
  lblReportTarget.SetText(cmbReportOutput.Item(Output));
  const std::string Hint =
      ReportTargetHint(static_cast<uint8_t>(Output), static_cast<uint8_t>(std::max(cmbReportFormat.ItemIndex(), 0)),
                       Output == aoFile ? DocumentsFolder() : std::string());
  // TRUE keeps the hint visible in an empty edit even when it has the focus. The temporary wide
  // string lives until SendMessageW has returned.
  SendMessageW(leReportTarget.Handle(), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(ToWide(Hint).c_str()));
}

TAutoReportItem TReportsPage::EditorValues() const {
  TAutoReportItem R;
  R.Output = static_cast<uint8_t>(std::max(cmbReportOutput.ItemIndex(), 0));
  R.Period = static_cast<uint8_t>(std::max(cmbReportFreq.ItemIndex(), 0));
  R.Format = static_cast<uint8_t>(std::max(cmbReportFormat.ItemIndex(), 0));
  R.Target = leReportTarget.Text();
  return R;
}

// Only the target is checked, and by the rules of the chosen output.
bool TReportsPage::EditorValid() const {
  const TAutoReportItem R = EditorValues();
  return IsReportTargetValid(R.Output, R.Target);
}

// Add needs a valid editor, Update a valid editor and a selected row, Delete and Test just a row.
// Test runs the stored report, so edits not yet applied with Update do not count.
void TReportsPage::UpdateActions() {
  const bool Selected = lvReports.SelectedIndex() >= 0;
  const bool Valid = EditorValid();
  btnAddReport.SetEnabled(Valid);
  btnEditReport.SetEnabled(Selected && Valid);
  btnDeleteReport.SetEnabled(Selected);
  btnTestReport.SetEnabled(Selected);
}

void TReportsPage::lvReportsSelectItem() {
  const int I = lvReports.SelectedIndex();
  const auto Items = CopySetting(AutoReportList);
  if (I >= 0 && I < static_cast<int>(Items.size())) {
    const TAutoReportItem& R = Items[static_cast<size_t>(I)];
    cmbReportOutput.SetItemIndex(R.Output);
    leReportTarget.SetText(R.Target);
    cmbReportFreq.SetItemIndex(R.Period);
    cmbReportFormat.SetItemIndex(R.Format);
    // Label and hint are refreshed by hand to suit the output and format just loaded.
    cmbReportOutputChange();
  }
  UpdateActions();
}

void TReportsPage::AddReport() {
  if (!EditorValid()) return;
  TAutoReportItem R = EditorValues();
  // A new report gets its own identity and a LastRun of zero, because EditorValues leaves both
  // unset.
  R.ID = NewGuid();
  R.LastRun = 0;
  {
    // The block ends the lock before the refresh, which reads the list again; std::mutex must not
    // be locked twice by one thread.
    std::lock_guard<std::mutex> G(SettingsLock);
    AutoReportList.push_back(std::move(R));
  }
  RefreshReportList();
  Changed();
}

void TReportsPage::UpdateReport() {
  const int I = lvReports.SelectedIndex();
  if (I < 0 || !EditorValid()) return;
  const TAutoReportItem V = EditorValues();
  {
    std::lock_guard<std::mutex> G(SettingsLock);
    // The row index comes from the display, so it is checked against the live list once the lock
    // is held.
    if (I >= static_cast<int>(AutoReportList.size())) return;
    TAutoReportItem& R = AutoReportList[static_cast<size_t>(I)];
    // The fields are copied one by one so that the report keeps its ID and LastRun.
    R.Output = V.Output;
    R.Target = V.Target;
    R.Period = V.Period;
    R.Format = V.Format;
  }
  RefreshReportList();
  Changed();
}

void TReportsPage::DeleteReport() {
  const int I = lvReports.SelectedIndex();
  if (I < 0) return;
  {
    std::lock_guard<std::mutex> G(SettingsLock);
    // Same check as in UpdateReport: the index must still lie in the list when erase uses it.
    if (I >= static_cast<int>(AutoReportList.size())) return;
    AutoReportList.erase(AutoReportList.begin() + I);
  }
  RefreshReportList();
  Changed();
}

void TReportsPage::TestReport() {
  const int I = lvReports.SelectedIndex();
  const auto Items = CopySetting(AutoReportList);
  if (I < 0 || I >= static_cast<int>(Items.size())) return;
  // The run may wait on a mail server for a minute: it runs apart while the window is disabled, as
  // under a modal dialog, and the tray, the graph and the tick go on.
  struct TTestRun {
    std::mutex Lock;
    std::condition_variable Changed;
    bool PastDatabase = false, Ok = false;
    std::string Error;
    void LeaveDatabase() {
      std::lock_guard<std::mutex> G(Lock);
      PastDatabase = true;
      Changed.notify_all();
    }
  };
  const auto Run = std::make_shared<TTestRun>();
  TAutoReportContext Context = TestContext();
  Context.Delivering = [Run, Then = std::move(Context.Delivering)] {
    if (Then) Then();
    Run->LeaveDatabase();
  };
  bool Ended = false;
  {
    const TWindowDisabled Disabled(GetAncestor(Page.Handle(), GA_ROOT));
    const TWaitCursor Hourglass;
    Ended = RunModalJob([Item = Items[static_cast<size_t>(I)], Context = std::move(Context), Run] {
      bool Ok = false;
      try {
        Ok = RunAutoReport(Item, Context, &Run->Error);
      } catch (...) {
        Run->LeaveDatabase();
        throw;
      }
      Run->Ok = Ok;
      Run->LeaveDatabase();
    }, nullptr, nullptr);
  }
  if (!Ended) {
    // The program is ending: the run may go on sending alone, but not past the usage database's end.
    std::unique_lock<std::mutex> G(Run->Lock);
    Run->Changed.wait(G, [&] { return Run->PastDatabase; });
    return;
  }
  const bool Ok = Run->Ok;
  const std::string& Error = Run->Error;
  // The reason goes on a line of its own, so that a bad path or a refused login can be put right.
  if (OnMessage)
    OnMessage(Ok ? Translate("The report has been run")
                 : Translate("Error running this report") + (Error.empty() ? "" : "\r\n" + Error),
              mtInformation);
}

void TReportsPage::Changed() {
  if (FOnChange) FOnChange();
}
