#pragma once
// The quota warning: a timed message without a countdown whose "remind me again" choice, by time or
// by a higher percentage of the quota, is written when the window closes, however it is closed.
#include "ui/QuotaReminder.h"
#include "ui/win32/TimedMessageForm.h"

class TTimedMessageWithRemindOptionForm : public TTimedMessageForm {
public:
  TTimedMessageWithRemindOptionForm(int32_t Seconds, const std::string& Text);

  TGroupBox RemindMeGroupBox;
  TRadioButton ActionRemindMeTime;
  TRadioButton ActionRemindMeSize;
  TComboBox RemindMeComboBox;
  TComboBox RemindMeWhenComboBox;
  TBevel Bevel;

  void RemindMeComboBoxClick();
  void RemindMeWhenComboBoxClick();
  void TranslateUI() override;
  // The choice as the controls show it now.
  TQuotaReminder Choice() const;

protected:
  void FormCreate() override;
  void FormClose(TCloseAction& Action) override;

private:
  std::vector<int> FPercentages;
  bool FStored = false;
};

// Creates the warning and shows it without waiting; the window frees itself when it closes.
TTimedMessageWithRemindOptionForm* ShowQuotaReminder(int32_t Seconds, const std::string& Text);
