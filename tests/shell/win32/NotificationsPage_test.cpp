// The Notifications settings page in a plain form, driven through its controls.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../ui/win32/PageHostForm.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "shell/win32/NotificationsPage.h"
#include "ui/win32/Application.h"

namespace {

// Tests the notification page on a host form, with the settings globals as its input and output. A
// test sets the globals, constructs the page, which loads them, works the controls and reads the
// globals back after SaveToSettings. The fixture resets the globals on both sides of a test
// because they are shared. Enabled asks Windows for the control's own flag, which says nothing
// about a disabled parent.
bool Enabled(const TControl& C) { return IsWindowEnabled(C.Handle()) != FALSE; }
void Click(TControl& C) { SendMessageW(C.Handle(), BM_CLICK, 0, 0); }

class NotificationsPageWin32 : public ::testing::Test {
protected:
  void SetUp() override {
    ResetSettingsToDefaults();
    Application().Initialize();
    // An exception that reaches the application's handler would otherwise not show up as a test
    // failure.
    Application().OnException = [](const std::string& M) { ADD_FAILURE() << M; };
  }
  void TearDown() override {
    Application().OnException = nullptr;
    ResetSettingsToDefaults();
  }
  // Each test makes its page as a local, so the page is gone before this parent form is destroyed.
  TPageHostForm Host;
  int Changes = 0;
};

TEST_F(NotificationsPageWin32, ShowsAndStoresTheSettings) {
  EnableNotifications = true;
  NotifyCondition = 6;
  NotifyConditionAmount = 500;
  NotifyConditionAmountUnit = 3;
  NotifyTimeMin = 90;
  NotifyTimeUnit = 2;
  NotifyHours = 2;
  NotifyActions = naExecProg | naShutdown | naSendMail;
  NotifySound = "C:\\a.wav";
  ExecProg = "\"C:\\Program Files\\x.exe\" -q";
  ShutdownType = 1;
  EmailServer = "mail.lan";
  EmailRecipient = "me@x.lan";
  TNotificationsPage P(Host.PageParent(), [&] { ++Changes; });
  EXPECT_EQ(Changes, 0);  // loading is no change
  EXPECT_TRUE(P.cbEnableNotifications.Checked());
  EXPECT_EQ(P.cmbNotifyCondition.Item(P.cmbNotifyCondition.ItemIndex()), "received and sent more");
  EXPECT_EQ(P.SpinEditorDataMb.GetValue(), 500);
  EXPECT_EQ(P.NotifyVolumeComboBox.ItemIndex(), 3);
  // The number is shown as stored, with the unit beside it: 90 stays 90 and is not converted to
  // hours.
  EXPECT_EQ(P.SpinEditorNotifyMin.GetValue(), 90);
  EXPECT_EQ(P.NotifyTimeUnitComboBox.Item(P.NotifyTimeUnitComboBox.ItemIndex()), "h");
  EXPECT_EQ(P.ComboBoxTraffic.Item(P.ComboBoxTraffic.ItemIndex()), "Off-peak");
  const std::vector<bool> Boxes = {P.cbMsgAndSound.Checked(), P.cbExecProg.Checked(), P.cbDropDialup.Checked(),
                                   P.cbShutdown.Checked(), P.cbShowGraphNotify.Checked(), P.cbSendEmail.Checked()};
  // naExecProg, naShutdown and naSendMail tick the second, fourth and sixth box of the list above.
  EXPECT_EQ(Boxes, (std::vector<bool>{false, true, false, true, false, true}));
  EXPECT_EQ(P.ShutdownComboBox.Item(P.ShutdownComboBox.ItemIndex()), "Stand by");
  EXPECT_EQ(P.cbSendEmail.Text(), "Send an e-mail to me@x.lan");
  EXPECT_EQ(P.ExecChooser.GetFileName(), ExecProg);

  // The action set is built anew from the boxes.
  Click(P.cbExecProg);
  Click(P.cbShowGraphNotify);
  P.cmbNotifyCondition.SetItemIndex(1);
  P.SpinEditorNotifyMin.SetValue(1440);
  P.AlertChooser.SetFileName("C:\\b.wav");
  // Five edits were made, but a lower bound is enough here: how often a single control reports is
  // left open.
  EXPECT_GE(Changes, 3);
  P.SaveToSettings();
  EXPECT_EQ(NotifyActions, naShutdown | naShowGraph | naSendMail);
  EXPECT_EQ(NotifyCondition, 1);
  EXPECT_EQ(NotifyTimeMin, 1440u);
  EXPECT_EQ(NotifySound, "C:\\b.wav");
  // The amount was not edited, so saving must write back the 500 that was loaded.
  EXPECT_EQ(NotifyConditionAmount, 500u);
  EXPECT_EQ(ShutdownType, 1);

  // Without a whole account the mail box says so.
  EmailServer.clear();
  // Clearing the global does not reach the page by itself; the caption is made from the settings
  // when this is called.
  P.UpdateSendEmailCaption();
  EXPECT_EQ(P.cbSendEmail.Text(), "Send an e-mail to <not configured>");
  Host.KeepOnScreen();
}

TEST_F(NotificationsPageWin32, TheEnableBoxAndTheActionBoxesRuleTheirControls) {
  TNotificationsPage P(Host.PageParent(), [&] { ++Changes; });
  EXPECT_FALSE(P.cbEnableNotifications.Checked());
  for (TControl* C : std::initializer_list<TControl*>{&P.GroupActions, &P.cmbNotifyCondition, &P.cbMsgAndSound,
                                                      &P.btnTestExec, &P.SpinEditorDataMb.EditValue})
    EXPECT_FALSE(Enabled(*C));
  // The file choosers keep their own rule; the shutdown list and the link follow their boxes.
  EXPECT_TRUE(Enabled(P.AlertChooser.EditFileName));
  EXPECT_FALSE(Enabled(P.ShutdownComboBox));
  EXPECT_FALSE(Enabled(P.llConfigEmail));
  Click(P.cbEnableNotifications);
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(Enabled(P.GroupActions));
  EXPECT_TRUE(Enabled(P.cmbNotifyCondition));
  // Enabling notifications is not enough for this list: its own box is still clear.
  EXPECT_FALSE(Enabled(P.ShutdownComboBox));
  Click(P.cbShutdown);
  Click(P.cbSendEmail);
  EXPECT_TRUE(Enabled(P.ShutdownComboBox));
  EXPECT_TRUE(Enabled(P.llConfigEmail));
  Click(P.cbEnableNotifications);
  // With notifications off again the list keeps its own flag, since cbShutdown is still ticked.
  EXPECT_TRUE(Enabled(P.ShutdownComboBox));
}

TEST_F(NotificationsPageWin32, TestButtonsUseTheChosenFiles) {
  TNotificationsPage P(Host.PageParent(), [&] { ++Changes; });
  std::vector<std::string> Calls;
  // The hooks write down what they are given, so no sound is played and no program started.
  P.OnTestSound = [&](const std::string& S, const std::string& T) { Calls.push_back(S + " | " + T); };
  P.OnTestExec = [&](const std::string& Program, const std::string& Params) { Calls.push_back(Program + " | " + Params); };
  P.AlertChooser.SetFileName("C:\\ding.wav");
  // The command line must be split at the end of the quoted path: the quotes stay with the
  // program, and /append becomes the parameters.
  P.ExecChooser.SetFileName("\"C:\\My Tools\\log.exe\" /append");
  Click(P.cbEnableNotifications);
  // Buttons of a hidden form take no clicks from the system: pressed as the click would.
  P.btnTestSoundNotify.Click();
  P.btnTestExec.Click();
  EXPECT_EQ(Calls, (std::vector<std::string>{"C:\\ding.wav | This is a test notification",
                                             "\"C:\\My Tools\\log.exe\" | /append"}));
}

TEST_F(NotificationsPageWin32, ValidateRefusesAmountsAndPeriodsOutsideTheirRanges) {
  // There is no change callback here, so loading and editing have to work without one.
  TNotificationsPage P(Host.PageParent(), nullptr);
  std::string Error;
  // The defaults must pass, or the refusals below would prove nothing.
  EXPECT_TRUE(P.Validate(Error));
  struct Case {
    TEdit& Edit;
    const char* Text;
    const char* Message;
  } Cases[] = {{P.SpinEditorDataMb.EditValue, "0", "Value must be between 1 and 32000"},
               {P.SpinEditorDataMb.EditValue, "32001", "Value must be between 1 and 32000"},
               {P.SpinEditorDataMb.EditValue, "", "Value must be between 1 and 32000"},
               {P.SpinEditorNotifyMin.EditValue, "1441", "Value must be between 1 and 1440"}};
  for (const auto& C : Cases) {
    // Reloading puts valid values back before each case, so just one field is wrong at a time.
    // Without it the bad amount of an earlier case would still be there when the period 1441 is
    // tried.
    P.LoadFromSettings();
    C.Edit.SetText(C.Text);
    Error.clear();
    EXPECT_FALSE(P.Validate(Error)) << C.Text;
    EXPECT_EQ(Error, C.Message) << C.Text;
  }
}

}  // namespace
