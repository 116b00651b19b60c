#include "shell/win32/NotificationsPage.h"

#include <cstdlib>

#include "common/Language.h"
#include "engine/Settings.h"
#include "engine/SharedRoutines.h"
#include "engine/win32/ShellRoutines.h"
#include "shell/win32/MainForm.h"
#include "stats/win32/EmailSettingsForm.h"
#include "ui/win32/Forms.h"

namespace {

constexpr int PageWidth = 610, PageHeight = 330;
// The order must match the Boxes array in ActionBox, which pairs a bit with its check box by
// position.
constexpr int Bits[] = {naMsgAndSound, naExecProg, naDropDialup, naShutdown, naShowGraph, naSendMail};

// A list position, or the stored value left as it is when the list has no choice.
template <class T>
void StoreChoice(const TComboBox& Box, T& Setting) {
  if (Box.ItemIndex() >= 0) Setting = static_cast<T>(Box.ItemIndex());
}

// A stored value outside the list shows no choice rather than a wrong one.
void ShowChoice(TComboBox& Box, int Value) { Box.SetItemIndex(Value >= 0 && Value < Box.Count() ? Value : -1); }

// Accepts digits only, so signs, spaces and decimal points fail, while leading zeros pass. The
// limit of nine characters keeps atoi within int: the largest input, 999999999, is below
// 2147483647.
bool WholeNumberIn(const std::string& Text, int Min, int Max) {
  if (Text.empty() || Text.size() > 9 || Text.find_first_not_of("0123456789") != std::string::npos) return false;
  const int V = std::atoi(Text.c_str());
  return V >= Min && V <= Max;
}

}  // namespace

TNotificationsPage::TNotificationsPage(HWND Parent, std::function<void()> OnChange) : FOnChange(std::move(OnChange)) {
  Page.Create(Parent, 0, 0, PageWidth, PageHeight);
  const HWND P = Page.Handle();
  cbEnableNotifications.Create(P, "", 8, 4, 450);

  GroupCondition.Create(P, "", 4, 26, 602, 82);
  cmbNotifyCondition.Create(P, 14, 48, 250, 200);
  lblThan.Create(P, "", 270, 52, 70, 17);
  SpinEditorDataMb.Create(P, 342, 48, 64);
  NotifyVolumeComboBox.Create(P, 412, 48, 70);
  lblWithin.Create(P, "", 14, 80, 90, 17);
  SpinEditorNotifyMin.Create(P, 106, 76, 56);
  NotifyTimeUnitComboBox.Create(P, 168, 76, 70);
  lblTraffic.Create(P, "", 250, 80, 120, 17);
  ComboBoxTraffic.Create(P, 372, 76, 180);

  GroupActions.Create(P, "", 4, 114, 602, 212);
  cbMsgAndSound.Create(P, "", 14, 136, 250);
  AlertChooser.Create(P, 268, 133, 242);
  btnTestSoundNotify.Create(P, "", 516, 132, 82, 25);
  cbExecProg.Create(P, "", 14, 166, 250);
  ExecChooser.Create(P, 268, 163, 242);
  btnTestExec.Create(P, "", 516, 162, 82, 25);
  cbDropDialup.Create(P, "", 14, 194, 450);
  cbShutdown.Create(P, "", 14, 220, 250);
  ShutdownComboBox.Create(P, 268, 217, 190);
  cbShowGraphNotify.Create(P, "", 14, 246, 450);
  cbSendEmail.Create(P, "", 14, 272, 584);
  llConfigEmail.Create(P, "", 32, 296, 400, 17);
  // The frames clip their siblings: the group boxes go below them, or they would hide the frames.
  for (TGroupBox* G : {&GroupCondition, &GroupActions})
    SetWindowPos(G->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  SpinEditorDataMb.SetMin(1);
  SpinEditorDataMb.SetMax(32000);
  SpinEditorDataMb.SetIncrement(1);
  SpinEditorNotifyMin.SetMin(1);
  SpinEditorNotifyMin.SetMax(1440);
  SpinEditorNotifyMin.SetIncrement(1);
  AlertChooser.SetFilter("WAV " + Translate("files") + " (*.wav)", "*.wav");
  ExecChooser.SetFilter("All Files", "*.*");
  ExecChooser.QuoteNames = true;

  cbEnableNotifications.OnClick = [this] {
    EnableNotificationControls();
    Changed();
  };
  for (TComboBox* C : {&cmbNotifyCondition, &NotifyVolumeComboBox, &NotifyTimeUnitComboBox, &ComboBoxTraffic,
                       &ShutdownComboBox})
    C->OnChange = [this] { Changed(); };
  for (TFrameSpinEditor* S : {&SpinEditorDataMb, &SpinEditorNotifyMin}) S->OnChange = [this] { Changed(); };
  for (TFrameFileChooser* F : {&AlertChooser, &ExecChooser}) F->OnChange = [this](TControl&) { Changed(); };
  for (TCheckBox* B : {&cbMsgAndSound, &cbExecProg, &cbDropDialup, &cbShutdown, &cbShowGraphNotify, &cbSendEmail})
    B->OnClick = [this] {
      UpdateDependentControls();
      Changed();
    };
  btnTestSoundNotify.OnClick = [this] { btnTestSoundNotifyClick(); };
  btnTestExec.OnClick = [this] { btnTestExecClick(); };
  llConfigEmail.OnClick = [this] {
    if (OnConfigureEmail) OnConfigureEmail();
    UpdateSendEmailCaption();
  };

  OnTestSound = [](const std::string& Sound, const std::string& Text) {
    if (auto* Main = Screen().FindForm<TMainTrafnixForm>()) Main->PlayNotification(Sound, Text);
  };
  OnTestExec = [](const std::string& Program, const std::string& Params) { LaunchFile(Program, Params); };
  OnConfigureEmail = [] { ShowEmailSettingsDialog(euNotifications); };

  TranslateUI();
  LoadFromSettings();
}

void TNotificationsPage::TranslateUI() {
  // Replacing the items can lose the selection, so the index is saved and set again. This works
  // because an entry keeps its position in every language.
  auto Keep = [](TComboBox& Box, const std::vector<std::string>& Items) {
    const int I = Box.ItemIndex();
    Box.SetItems(Items);
    Box.SetItemIndex(I);
  };
  cbEnableNotifications.SetText(Translate("Enable notifications"));
  GroupCondition.SetText(Translate("Condition"));
  GroupActions.SetText(Translate("Actions"));
  // The position in this list is the value stored in NotifyCondition, so reordering the entries
  // would change the meaning of saved settings. The same holds for the other combo boxes filled
  // here.
  Keep(cmbNotifyCondition, {Translate("received less"), Translate("sent less"), Translate("received more"),
                            Translate("sent more"), Translate("received or sent more"), Translate("received or sent less"),
                            Translate("received and sent more"), Translate("received and sent less")});
  lblThan.SetText(Translate("than"));
  // The positions do not follow the size of the units: KB is 0 and bytes, at the end, is 3.
  Keep(NotifyVolumeComboBox, {Translate("KB"), Translate("MB"), Translate("GB"), Translate("bytes")});
  lblWithin.SetText(Translate("within"));
  Keep(NotifyTimeUnitComboBox, {Translate("s"), Translate("min"), Translate("h")});
  lblTraffic.SetText(Translate("Traffic"));
  Keep(ComboBoxTraffic, {Translate("All traffic"), Translate("On-peak"), Translate("Off-peak")});
  cbMsgAndSound.SetText(Translate("Visual and sound alert"));
  cbExecProg.SetText(Translate("Run"));
  cbDropDialup.SetText(Translate("Drop all dial-up connections"));
  cbShutdown.SetText(Translate("Shutdown the computer"));
  cbShowGraphNotify.SetText(Translate("Bring up the graph"));
  Keep(ShutdownComboBox, {Translate("Power off"), Translate("Stand by"), Translate("Hibernate"), Translate("Restart")});
  btnTestSoundNotify.SetText(Translate("Test"));
  btnTestExec.SetText(Translate("Test"));
  llConfigEmail.SetText(Translate("Configure e-mail settings"));
  UpdateSendEmailCaption();
}

// Returns null for a bit that is not in Bits. The callers dereference the result unchecked, so
// they must take their bits from that array.
TCheckBox* TNotificationsPage::ActionBox(int Bit) {
  TCheckBox* Boxes[] = {&cbMsgAndSound, &cbExecProg, &cbDropDialup, &cbShutdown, &cbShowGraphNotify, &cbSendEmail};
  for (size_t I = 0; I < 6; ++I)
    if (Bits[I] == Bit) return Boxes[I];
  return nullptr;
}

void TNotificationsPage::LoadFromSettings() {
  FLoading = true;
  cbEnableNotifications.SetChecked(EnableNotifications);
  ShowChoice(cmbNotifyCondition, NotifyCondition);
  // The limit is applied while the value is still unsigned. A stored 4000000000 becomes 1440 here,
  // whereas casting it first would not fit a 32-bit int.
  SpinEditorNotifyMin.SetValue(static_cast<int>(std::min<uint32_t>(NotifyTimeMin, 1440)));
  ShowChoice(NotifyTimeUnitComboBox, NotifyTimeUnit);
  SpinEditorDataMb.SetValue(static_cast<int>(std::min<uint32_t>(NotifyConditionAmount, 32000)));
  ShowChoice(NotifyVolumeComboBox, NotifyConditionAmountUnit);
  ShowChoice(ComboBoxTraffic, NotifyHours);
  for (int Bit : Bits) ActionBox(Bit)->SetChecked((NotifyActions & Bit) != 0);
  AlertChooser.SetFileName(NotifySound);
  ExecChooser.SetFileName(ExecProg);
  ShowChoice(ShutdownComboBox, ShutdownType);
  UpdateSendEmailCaption();
  EnableNotificationControls();
  UpdateDependentControls();
  // Cleared only after the last control is set; an early return above would leave the page silent
  // about later edits.
  FLoading = false;
}

void TNotificationsPage::SaveToSettings() {
  EnableNotifications = cbEnableNotifications.Checked();
  StoreChoice(cmbNotifyCondition, NotifyCondition);
  NotifyConditionAmount = static_cast<uint32_t>(SpinEditorDataMb.GetValue());
  StoreChoice(NotifyVolumeComboBox, NotifyConditionAmountUnit);
  NotifyTimeMin = static_cast<uint32_t>(SpinEditorNotifyMin.GetValue());
  StoreChoice(NotifyTimeUnitComboBox, NotifyTimeUnit);
  StoreChoice(ComboBoxTraffic, NotifyHours);
  // The mask is built from zero, so a stored bit without a check box is dropped on save. Each flag
  // also has to fit into the eight bits of Actions.
  uint8_t Actions = 0;
  for (int Bit : Bits)
    if (ActionBox(Bit)->Checked()) Actions |= static_cast<uint8_t>(Bit);
  NotifyActions = Actions;
  {
    // A string must not be replaced while another thread copies it, so these two are assigned
    // under SettingsLock. The inner block limits the hold to them.
    std::lock_guard<std::mutex> G(SettingsLock);
    NotifySound = AlertChooser.GetFileName();
    ExecProg = ExecChooser.GetFileName();
  }
  StoreChoice(ShutdownComboBox, ShutdownType);
}

// Checks the text in the fields rather than GetValue, so input such as "12a" or an empty field is
// noticed. It stops at the first bad field, and Error is written only when the result is false.
bool TNotificationsPage::Validate(std::string& Error) {
  struct TRange {
    const TFrameSpinEditor& Spin;
    int Min, Max;
  } Ranges[] = {{SpinEditorDataMb, 1, 32000}, {SpinEditorNotifyMin, 1, 1440}};
  for (const auto& R : Ranges)
    if (!WholeNumberIn(R.Spin.EditValue.Text(), R.Min, R.Max)) {
      Error = TranslateFormat("Value must be between %d and %d", R.Min, R.Max);
      return false;
    }
  return true;
}

void TNotificationsPage::EnableNotificationControls() {
  const bool On = cbEnableNotifications.Checked();
  // The element type is spelled out because the addresses point to different control classes and
  // no common type could be deduced.
  for (TControl* C : std::initializer_list<TControl*>{
           &GroupCondition, &GroupActions, &cmbNotifyCondition, &lblThan, &NotifyVolumeComboBox, &lblWithin,
           &NotifyTimeUnitComboBox, &lblTraffic, &ComboBoxTraffic, &cbMsgAndSound, &cbExecProg, &cbDropDialup,
           &cbShutdown, &cbShowGraphNotify, &cbSendEmail, &btnTestSoundNotify, &btnTestExec})
    C->SetEnabled(On);
  // A spin editor consists of a text field and its arrows, and each part has to be switched
  // separately.
  for (TFrameSpinEditor* S : {&SpinEditorDataMb, &SpinEditorNotifyMin}) {
    S->EditValue.SetEnabled(On);
    S->UpDownValue.SetEnabled(On);
  }
}

void TNotificationsPage::UpdateDependentControls() {
  ShutdownComboBox.SetEnabled(cbShutdown.Checked());
  llConfigEmail.SetEnabled(cbSendEmail.Checked());
}

void TNotificationsPage::UpdateSendEmailCaption() {
  // One copy of the recipient serves both the test and the caption, so the two cannot disagree if
  // the setting changes in between. Both server and recipient must be set for the address to
  // appear.
  const std::string Recipient = CopySetting(EmailRecipient);
  const bool Configured = !CopySetting(EmailServer).empty() && !Recipient.empty();
  cbSendEmail.SetText(TranslateFormat("Send an e-mail to %s", Configured ? Recipient : Translate("<not configured>")));
}

void TNotificationsPage::Changed() {
  if (!FLoading && FOnChange) FOnChange();
}

// Plays the file currently in the chooser, so a sound can be tried before it is saved.
void TNotificationsPage::btnTestSoundNotifyClick() {
  if (OnTestSound) OnTestSound(AlertChooser.GetFileName(), Translate("This is a test notification"));
}

void TNotificationsPage::btnTestExecClick() {
  std::string Program, Params;
  // The command line comes from the chooser as well, not from ExecProg, and is split because the
  // callback takes program and parameters separately.
  SplitCommandLine(ExecChooser.GetFileName(), Program, Params);
  if (OnTestExec) OnTestExec(Program, Params);
}
