/*
 * Shows quota usage with two gauges laid over a report list, and edits the options for what
 * happens when the quota runs low. The global settings fill the controls at creation and are
 * written back when the form closes. A password, if set, locks the options until it is entered,
 * and the enabled states are worked out again after each change. The report is rebuilt as a whole,
 * while the gauges find their places during the list's custom drawing.
 */
#include "stats/win32/QuotaForm.h"

#include <commctrl.h>

#include "common/Exceptions.h"
#include "common/Language.h"
#include "engine/DiskDB.h"
#include "engine/Settings.h"
#include "stats/Quota.h"
#include "stats/win32/QuotaModifyForm.h"
#include "ui/win32/Application.h"
#include "ui/win32/PasswordInput.h"

namespace {

std::function<bool()>& EmailDialog() {
  static std::function<bool()> D;
  return D;
}

constexpr TColor Orange = 0x00AFFF;  // red 255, green 175, blue 0

// The report's icons: period, used, suggested.
HIMAGELIST MakeReportImages() {
  const int Size = 24;
  HIMAGELIST L = ImageList_Create(Size, Size, ILC_COLOR32 | ILC_MASK, 3, 0);
  // The order gives the image indices 0, 1 and 2 that report rows refer to. LR_SHARED icons belong
  // to the system and must not be destroyed; the image list keeps its own copy.
  for (LPCWSTR Id : {IDI_INFORMATION, IDI_WARNING, IDI_QUESTION}) {
    HICON Icon = static_cast<HICON>(LoadImageW(nullptr, Id, IMAGE_ICON, Size, Size, LR_SHARED));
    ImageList_AddIcon(L, Icon);
  }
  return L;
}

}  // namespace

void SetQuotaEmailDialog(std::function<bool()> Dialog) { EmailDialog() = std::move(Dialog); }

TQuotaForm::TQuotaForm(HWND Owner) : TDialogForm(Owner) {}


// Controls are created first, then connected, then filled from the settings. The state updates
// come after the check boxes have their values because they read them.
void TQuotaForm::FormCreate() {
  const HWND H = Handle();
  SetClientSize(620, 330);
  QuotaInfoGroupBox.Create(H, "", 10, 6, 600, 60);
  Image.Create(H, Application().Icon(), 22, 24, 32);
  QuotaInfoLabel.Create(H, "", 64, 24, 440, 34);
  SetupButton.Create(H, "", 520, 26, 80);
  QuotaReport.Create(H, 10, 76, 600, 136, false);
  QuotaReport.AddColumn("", 185);
  QuotaReport.AddColumn("", 271);
  QuotaReport.AddColumn("", 123);
  QuotaReport.SetSmallImages(MakeReportImages(), true);
  EnableMessageWhenQuotaUsedUp.Create(H, "", 10, 224, 330);
  QuotaUsedUpPercent.Create(H, 345, 220);
  cbSendEmail.Create(H, "", 28, 248, 400);
  llConfigEmail.Create(H, "", 440, 249, 170, 16);
  cbBlockNet.Create(H, "", 28, 270, 400);
  sbUnlock.Create(H, "", 10, 295, 80);
  RefreshButton.Create(H, "", 450, 295, 75);
  CloseButton.Create(H, "", 535, 295, 75);
  CloseButton.ModalResult = mrCancel;
  CloseButton.SetCancel();

  SetupButton.OnClick = [this] { SetupButtonClick(); };
  RefreshButton.OnClick = [this] { RefreshButtonClick(); };
  sbUnlock.OnClick = [this] { sbUnlockClick(); };
  llConfigEmail.OnClick = [this] { llConfigEmailClick(); };
  cbSendEmail.OnClick = [this] { cbSendEmailClick(); };
  EnableMessageWhenQuotaUsedUp.OnClick = [this] { EnableMessageWhenQuotaUsedUpClick(); };
  QuotaReport.OnCustomDrawSubItem = [this](int Item, int SubItem) { QuotaReportAdvancedCustomDrawSubItem(Item, SubItem); };

  FBold.ApplyTo(QuotaInfoLabel);
  sbUnlock.SetVisible(!UserPass.empty());
  // The gauges are children of the list, so they lie over its cells and are placed in its client
  // coordinates.
  for (TGauge& G : Gauges) {
    G.Create(QuotaReport.Handle());
    G.SetPeriodColor(Orange);
  }
  // The range goes in before the value, so the stored percentage meets the limits 10 to 100.
  QuotaUsedUpPercent.SetMin(10);
  QuotaUsedUpPercent.SetMax(100);
  QuotaUsedUpPercent.SetValue(QuotaOverusePercentage);
  EnableMessageWhenQuotaUsedUp.SetChecked(EnableQuotaOveruseMessage);
  cbSendEmail.SetChecked(NotifySendEmail);
  cbBlockNet.SetChecked(NotifyBlockInet);

  UpdateLockState();
  UpdateDependentControls();
  LoadListViewColumns(QuotaReport, "QuotaForm", "QuotaReport");
  QuotaInfoLabel.SetText(QuotaSetup.GetSummaryText());
  RefreshReport();
  TranslateUI();
  CenterOn(FOwner);
}

void TQuotaForm::TranslateUI() {
  SetCaption(Translate("My Quota"));
  QuotaInfoGroupBox.SetText(Translate("Quota summary"));
  SetupButton.SetText(Translate("Setup..."));
  EnableMessageWhenQuotaUsedUp.SetText(Translate("Display a message when the quota is used up by, %"));
  RefreshButton.SetText(Translate("&Refresh"));
  CloseButton.SetText(Translate("&Close"));
  llConfigEmail.SetText(Translate("Configure e-mail settings"));
  cbBlockNet.SetText(Translate("Also block all network activity"));
  cbSendEmail.SetText(QuotaSendEmailCaption(EmailServer, EmailRecipient));
  sbUnlock.SetText(Translate("Unlock"));
}

// Only the Message state is used here, so the two check box arguments are simply false.
void TQuotaForm::UpdateLockState() {
  const TQuotaOptionStates S = QuotaOptionStates(!UserPass.empty(), FUnlocked, false, false);
  EnableMessageWhenQuotaUsedUp.SetEnabled(S.Message);
  QuotaUsedUpPercent.EditValue.SetEnabled(S.Message);
  QuotaUsedUpPercent.UpDownValue.SetEnabled(S.Message);
}

// Reads the live check boxes and the lock, so it has to run after a change to either.
void TQuotaForm::UpdateDependentControls() {
  const TQuotaOptionStates S = QuotaOptionStates(!UserPass.empty(), FUnlocked, EnableMessageWhenQuotaUsedUp.Checked(),
                                                 cbSendEmail.Checked());
  cbSendEmail.SetEnabled(S.SendEmail);
  cbBlockNet.SetEnabled(S.BlockNet);
  llConfigEmail.SetEnabled(S.ConfigEmail);
}

void TQuotaForm::cbSendEmailClick() { UpdateDependentControls(); }
void TQuotaForm::EnableMessageWhenQuotaUsedUpClick() { UpdateDependentControls(); }

// FUnlocked is set only when CheckPassword returns normally. Exceptions other than EAbort pass
// through.
void TQuotaForm::sbUnlockClick() {
  try {
    CheckPassword(Handle(), UserPass);
  } catch (const EAbort&) {
    return;  // cancelled, or a wrong password already told
  }
  FUnlocked = true;
  UpdateLockState();
  UpdateDependentControls();
}

// Asks for the password each time, even after the form was unlocked. The dialog works on its own
// values, and QuotaSetup changes only after OK, so cancelling needs no undo.
void TQuotaForm::SetupButtonClick() {
  if (!UserPass.empty()) CheckPassword(Handle(), UserPass);  // EAbort when refused: nothing happens
  TQuotaModifyForm Dialog(Handle());
  Dialog.Create();
  Dialog.SetQuotaType(QuotaSetup.QuotaType);
  Dialog.SetQuotaHours(QuotaSetup.QuotaHours);
  Dialog.SetQuotaTraffic(QuotaSetup.QuotaTraffic);
  Dialog.SetQuotaUnit(QuotaSetup.QuotaUnit);
  Dialog.SetOnPeakAllowance(QuotaSetup.OnPeakAllowance);
  Dialog.SetOffPeakAllowance(QuotaSetup.OffPeakAllowance);
  if (Dialog.ShowModal() != mrOk) return;
  QuotaSetup.QuotaType = Dialog.GetQuotaType();
  QuotaSetup.QuotaHours = Dialog.GetQuotaHours();
  QuotaSetup.QuotaTraffic = Dialog.GetQuotaTraffic();
  QuotaSetup.QuotaUnit = Dialog.GetQuotaUnit();
  QuotaSetup.OnPeakAllowance = Dialog.GetOnPeakAllowance();
  QuotaSetup.OffPeakAllowance = Dialog.GetOffPeakAllowance();
  QuotaInfoLabel.SetText(QuotaSetup.GetSummaryText());
  RefreshReport();
}

// The first call tests whether a dialog is installed, the second runs it. Captions are rebuilt on
// success because the one for sending mail is made from the server and recipient.
void TQuotaForm::llConfigEmailClick() {
  if (EmailDialog() && EmailDialog()()) TranslateUI();
}

void TQuotaForm::RefreshButtonClick() { RefreshReport(); }

// Gauge values and rows come from the same report. FRowGauges runs parallel to the list rows and
// holds a gauge index for each, negative for none.
void TQuotaForm::RefreshReport() {
  TFX_ASSERT(DiskDB);
  FReport = BuildQuotaReport(QuotaSetup, *DiskDB);
  for (int G = 0; G < 2; ++G) {
    Gauges[G].SetPeriodPercent(FReport.PeriodPercent);
    Gauges[G].SetProgress(FReport.Progress[G]);
  }
  Gauges[1].SetVisible(FReport.SecondGauge);
  QuotaReport.Clear();
  FRowGauges.clear();
  for (const TQuotaReportRow& Row : FReport.Rows) {
    QuotaReport.AddItem({Row.Caption, {Row.Text, ""}}, Row.Icon);
    // Added after its row; if the list draws in between, the size check in the drawing handler
    // skips that row.
    FRowGauges.push_back(Row.Gauge);
  }
}

// Moves the row's gauge into the third column whenever that cell is drawn, so it follows scrolling
// and column widths. With widths 185, 271 and 123 and a row starting at 0, the cell spans 456 to
// 579 and the gauge 459 to 576. Place() ignores an unchanged position, which keeps drawing from
// triggering itself.
void TQuotaForm::QuotaReportAdvancedCustomDrawSubItem(int Item, int SubItem) {
  if (SubItem != 2 || Item < 0 || Item >= static_cast<int>(FRowGauges.size()) || FRowGauges[Item] < 0) return;
  RECT R = QuotaReport.ItemBounds(Item);
  R.left += QuotaReport.ColumnWidth(0) + QuotaReport.ColumnWidth(1);
  R.right = R.left + QuotaReport.ColumnWidth(2);
  InflateRect(&R, -3, -3);
  Gauges[FRowGauges[Item]].Place(R);
}

// Saves the options on closing; there is no way to discard them, although the close button's
// result is mrCancel. The range of 10 to 100 fits the 16-bit setting. The form is hidden, not
// freed, because ShowQuotaForm owns it on the stack.
void TQuotaForm::FormClose(TCloseAction& Action) {
  SaveListViewColumns(QuotaReport, "QuotaForm", "QuotaReport");
  EnableQuotaOveruseMessage = EnableMessageWhenQuotaUsedUp.Checked();
  QuotaOverusePercentage = static_cast<uint16_t>(QuotaUsedUpPercent.GetValue());
  NotifySendEmail = cbSendEmail.Checked();
  NotifyBlockInet = cbBlockNet.Checked();
  Action = caHide;
}

void ShowQuotaForm(HWND Owner) {
  TQuotaForm Form(Owner);
  Form.Create();
  Form.ShowModal();
}
