/*
 * Shows a topmost message whose OK button counts down and presses itself. The one-second Timer
 * drives TimerTimer, which refreshes the caption and, when the time is up, takes the same path as
 * a click on OK. OK runs the power action if the form was made with one, Cancel only stops the
 * timer, and both close the window, which then frees itself.
 */
#include "ui/win32/TimedMessageForm.h"

#include <algorithm>

#include "common/Language.h"
#include "engine/Settings.h"
#include "ui/HighDPI.h"

TTimedMessageForm::TTimedMessageForm(int32_t Seconds, const std::string& Text, bool WithAction)
    : FCountdown(Seconds), FText(Text), FWithAction(WithAction) {
  Timer.SetInterval(1000);
  Timer.OnTimer = [this] { TimerTimer(); };
  DialogKeys = true;
}

void TTimedMessageForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  Params.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  Params.ExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
}

void TTimedMessageForm::FormCreate() {
  SetClientSize(FClientWidth, FClientHeight);
  // With the default size, ButtonTop is 133 - 10 - 25 = 98.
  const int Border = 10, ButtonTop = FClientHeight - Border - 25;
  PanelInfo.Create(Handle(), Border, Border, FClientWidth - 2 * Border, FInfoHeight);
  LabelInfo.Create(PanelInfo.Handle(), FText, 4, 0, FClientWidth - 2 * Border - 8, FInfoHeight, TLabel::taCenter);
  ButtonOk.Create(Handle(), "", FClientWidth / 2 - 75 - 4, ButtonTop);
  ButtonOk.SetDefault();
  ButtonOk.OnClick = [this] { ButtonOkClick(); };
  ButtonCancel.Create(Handle(), "", FClientWidth / 2 + 4, ButtonTop);
  ButtonCancel.SetCancel();
  ButtonCancel.OnClick = [this] { ButtonCancelClick(); };
  if (FWithAction) {
    LabelInfo.SetFontColor(RGB(255, 0, 0));
  } else {
    ButtonCancel.SetVisible(false);
    // A single OK button goes to the middle: (354 - 75) / 2 = 139.
    ButtonOk.SetBounds((FClientWidth - 75) / 2, ButtonTop, 75, 25);
  }
  CenterLabel();
  SetCaption("Trafnix " + Translate("Notification"));
  // A virtual call: a derived override runs here before its own controls are created.
  TranslateUI();
  SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  CenterOn(nullptr);
}

// A short text sits in the middle of the panel, a long one from its top.
void TTimedMessageForm::CenterLabel() {
  RECT Panel;
  GetClientRect(PanelInfo.Handle(), &Panel);
  // Capped at the panel's height, so a long text starts at 0; a text of 30 in a panel of 80 starts
  // at (80 - 30) / 2 = 25.
  const int Height = std::min<int>(LabelInfo.TextHeight(), Panel.bottom);
  RECT Label;
  GetWindowRect(LabelInfo.Handle(), &Label);
  // MoveWindow wants a child's position relative to its parent, so the screen rectangle is
  // converted as two points.
  MapWindowPoints(nullptr, PanelInfo.Handle(), reinterpret_cast<POINT*>(&Label), 2);
  MoveWindow(LabelInfo.Handle(), Label.left, (Panel.bottom - Height) / 2, Label.right - Label.left, Height, TRUE);
}

void TTimedMessageForm::TranslateUI() {
  ButtonOk.SetText(Translate("&OK"));
  ButtonCancel.SetText(Translate("&Cancel"));
}

void TTimedMessageForm::FormShow() {
  // The first tick comes at once, so the countdown caption does not wait for the first second to
  // pass. With the timer off, the caption stays plain.
  if (Timer.Enabled()) TimerTimer();
}

void TTimedMessageForm::TimerTimer() {
  const bool Due = FCountdown.Tick();
  ButtonOk.SetText(FCountdown.OkCaption());
  if (Due) ButtonOkClick();
}

void TTimedMessageForm::ButtonOkClick() {
  // The countdown and a click may both get here; the action runs once.
  if (FActed) return;
  FActed = true;
  // Stopped before the action, so no further tick changes the caption while it runs.
  Timer.SetEnabled(false);
  if (FWithAction) RunShutdownAction(ShutdownType);
  Close();
}

void TTimedMessageForm::ButtonCancelClick() {
  Timer.SetEnabled(false);
  Close();
}

void TTimedMessageForm::FormClose(TCloseAction& Action) { Action = caFree; }

TTimedMessageForm* ShowTimedMessage(int32_t Seconds, const std::string& Text, bool WithAction) {
  return ShowSelfFreeingForm<TTimedMessageForm>(Seconds, Text, WithAction);
}

bool IsTimedMessageOpen() { return Screen().FindForm<TTimedMessageForm>() != nullptr; }
