#pragma once
// The topmost timed message: a text with a countdown on its OK button that presses itself at 0,
// optionally ending in the power action of the ShutdownType setting (a Cancel button then stops it).
// It frees itself when it closes.
#include <cstdint>
#include <string>

#include "ui/TimedMessage.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"
#include "ui/win32/Timer.h"

class TTimedMessageForm : public TForm {
public:
  TTimedMessageForm(int32_t Seconds, const std::string& Text, bool WithAction);

  TPanel PanelInfo;
  TLabel LabelInfo;
  TButton ButtonOk;
  TButton ButtonCancel;
  TTimer Timer;

  void ButtonOkClick();
  void ButtonCancelClick();
  void TimerTimer();
  virtual void TranslateUI();

protected:
  void CreateParams(TCreateParams& Params) override;
  void FormCreate() override;
  void FormShow() override;
  void FormClose(TCloseAction& Action) override;
  // The client area at 96 dpi and the height of the message panel.
  int FClientWidth = 354, FClientHeight = 133, FInfoHeight = 80;

private:
  void CenterLabel();
  TTimedCountdown FCountdown;
  std::string FText;
  bool FWithAction;
  bool FActed = false;
};

// Creates the message and shows it without waiting; the window frees itself when it closes.
TTimedMessageForm* ShowTimedMessage(int32_t Seconds, const std::string& Text, bool WithAction);
// Whether a timed message (of either kind) is on screen: callers show one at a time.
bool IsTimedMessageOpen();
