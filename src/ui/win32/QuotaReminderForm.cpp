/*
 * Extends the timed message with a choice of when to warn again. FormCreate fills two combo boxes
 * and checks one of two radio buttons; the click handlers keep the buttons exclusive, and picking
 * from a combo box checks the button it belongs to. On closing, Choice reads the controls and
 * FormClose applies the result once.
 */
#include "ui/win32/QuotaReminderForm.h"


#include "common/Language.h"
#include "engine/Settings.h"

TTimedMessageWithRemindOptionForm::TTimedMessageWithRemindOptionForm(int32_t Seconds, const std::string& Text)
    : TTimedMessageForm(Seconds, Text, false) {
  // Set before the window is created, because the base FormCreate lays out from these fields. The
  // text panel ends at 10 + 140 = 150, the group box takes 160 to 310, and the buttons start at
  // 359 - 10 - 25 = 324.
  FClientWidth = 368;
  FClientHeight = 359;
  FInfoHeight = 140;
}

void TTimedMessageWithRemindOptionForm::FormCreate() {
  TTimedMessageForm::FormCreate();
  const HWND H = Handle();
  RemindMeGroupBox.Create(H, "", 10, 160, 348, 150);
  ActionRemindMeTime.Create(H, "", 24, 178, 320, 17, true);
  RemindMeComboBox.Create(H, 42, 198, 200);
  Bevel.Create(H, 24, 234, 320);
  ActionRemindMeSize.Create(H, "", 24, 246, 320);
  RemindMeWhenComboBox.Create(H, 42, 266, 100);
  ActionRemindMeTime.OnClick = [this] { ActionRemindMeSize.SetChecked(false); };
  ActionRemindMeSize.OnClick = [this] { ActionRemindMeTime.SetChecked(false); };
  RemindMeComboBox.OnChange = [this] { RemindMeComboBoxClick(); };
  RemindMeWhenComboBox.OnChange = [this] { RemindMeWhenComboBoxClick(); };

  TranslateUI();
  RemindMeComboBox.SetItemIndex(rdOneHour);
  FPercentages = ReminderPercentages(QuotaOverusePercentage);
  std::vector<std::string> Texts;
  for (int P : FPercentages) Texts.push_back(PercentText(P));
  RemindMeWhenComboBox.SetItems(Texts);
  RemindMeWhenComboBox.SetItemIndex(0);
  const bool ByUsage = RemindsByUsage(StoredReminderType());
  ActionRemindMeTime.SetChecked(!ByUsage);
  ActionRemindMeSize.SetChecked(ByUsage);
  MessageBeep(MB_ICONHAND);
  // Only the user closes this one.
  Timer.SetEnabled(false);
}

void TTimedMessageWithRemindOptionForm::TranslateUI() {
  TTimedMessageForm::TranslateUI();
  // The base FormCreate already calls this override, before the controls below exist; FormCreate
  // calls it again once they do.
  if (!ActionRemindMeTime.Handle()) return;
  ActionRemindMeTime.SetText(Translate("Remind me again in"));
  ActionRemindMeSize.SetText(Translate("Remind me again when I have used"));
  // The selection is carried over by position, since the texts change with the language but their
  // order follows TRemindDelay.
  const int Selected = RemindMeComboBox.ItemIndex();
  RemindMeComboBox.SetItems(RemindDelayTexts());
  RemindMeComboBox.SetItemIndex(Selected);
}

void TTimedMessageWithRemindOptionForm::RemindMeComboBoxClick() {
  ActionRemindMeTime.SetChecked(true);
  ActionRemindMeSize.SetChecked(false);
}

void TTimedMessageWithRemindOptionForm::RemindMeWhenComboBoxClick() {
  ActionRemindMeSize.SetChecked(true);
  ActionRemindMeTime.SetChecked(false);
}

TQuotaReminder TTimedMessageWithRemindOptionForm::Choice() const {
  const int Delay = RemindMeComboBox.ItemIndex();
  const int Percent = RemindMeWhenComboBox.ItemIndex();
  // An index outside its list falls back to delay 0 or to 100 percent; with nothing selected,
  // Percent is -1 and gives 100.
  return QuotaReminderChoice(ActionRemindMeSize.Checked(),
                             static_cast<TRemindDelay>(Delay >= rdOneHour && Delay <= rdNeverInThisPeriod ? Delay : 0),
                             Percent >= 0 && Percent < int(FPercentages.size()) ? FPercentages[Percent] : 100, Now(),
                             CurrentQuotaPeriodLastDay());
}

void TTimedMessageWithRemindOptionForm::FormClose(TCloseAction& Action) {
  TTimedMessageForm::FormClose(Action);
  if (FStored) return;
  // Set before the choice is applied, so that a repeated close, even one during the call, does not
  // apply it again.
  FStored = true;
  ApplyQuotaReminder(Choice());
}

TTimedMessageWithRemindOptionForm* ShowQuotaReminder(int32_t Seconds, const std::string& Text) {
  return ShowSelfFreeingForm<TTimedMessageWithRemindOptionForm>(Seconds, Text);
}
