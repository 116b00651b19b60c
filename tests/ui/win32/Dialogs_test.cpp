/*
 * Tests the timed message, quota reminder, wait window, password and file dialogs, and the small
 * frames they are built from, on real windows. Calls that block in a modal loop are answered by
 * steps which Drive queues beforehand and a timer runs inside that loop; windows that do not block
 * are clicked directly and then pumped until they have gone. The fixture swaps the power control,
 * the settings saver and the exception handler for recorders, and puts the two global settings
 * back afterwards. A test therefore reads its results from Power, Saves and Caught as well as from
 * the controls.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <optional>

#include "common/CallQueue.h"
#include "common/DateTime.h"
#include "common/Exceptions.h"
#include "common/win32/Wide.h"
#include "engine/PasswordHash.h"
#include "engine/Settings.h"
#include "ui/PowerActions.h"
#include "ui/QuotaReminder.h"
#include "ui/HighDPI.h"
#include "ui/SettingsSaver.h"
#include "ui/win32/Application.h"
#include "ui/win32/FileDialogs.h"
#include "ui/win32/Frames.h"
#include "ui/win32/PasswordInput.h"
#include "ui/win32/ProgressWindow.h"
#include "ui/win32/QuotaReminderForm.h"
#include "ui/win32/TimedMessageForm.h"

#include "MessagePump.h"
#include "OwnDialog.h"

namespace {

// No test may reach the real power actions: under Wine they end the whole session.
class TRecordingPower : public IPowerControl {
public:
  void Run(TPowerAction Action) override { Actions.push_back(Action); }
  // Kept in call order, so comparing the whole vector catches a wrong action as well as a repeated
  // one.
  std::vector<TPowerAction> Actions;
};

// Shared state for the dialog tests. The hooks point into this object, so SetUp installs them and
// TearDown must remove them before the object dies.
class DialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application().Initialize();
    Application().OnException = [this](const std::string& M) { Caught.push_back(M); };
    SetPowerControl(&Power);
    SetSettingsSaver([this] { ++Saves; });
    // Both settings are globals that the tests overwrite; without these copies a changed value
    // would leak into the next test.
    KeptShutdownType = ShutdownType;
    KeptPercentage = QuotaOverusePercentage;
  }
  void TearDown() override {
    // Gives a window that is still closing up to two seconds to go while the recorder is still in
    // place. Were the power control reset first, a late action would miss the recorder.
    PumpUntil([] { return !IsTimedMessageOpen(); }, 2000);
    Application().OnException = nullptr;
    SetPowerControl(nullptr);
    SetSettingsSaver(nullptr);
    // The hooks a test sets refer to its own local variables, so they must not stay installed
    // after it.
    SetQuotaReminderHooks({});
    ShutdownType = KeptShutdownType;
    QuotaOverusePercentage = KeptPercentage;
  }
  // Runs Steps one by one from a timer, so they also run inside modal loops. A step that calls
  // Again runs once more at the next tick.
  void Drive(std::deque<std::function<void()>> Steps) {
    // Replaces whatever steps were left, so one test can call this before each modal call. It has
    // to come before that call, which does not return until a step has answered the dialog.
    FSteps = std::move(Steps);
    FDriver.SetInterval(30);
    FDriver.OnTimer = [this] {
      // The timer keeps ticking after the last step, and front() on an empty deque is undefined.
      if (FSteps.empty()) return;
      FAgain = false;
      FSteps.front()();  // in place: a step that runs again keeps its state
      // The step is removed after it has run, and stays when it called Again. The deque is tested
      // a second time because the step itself may have changed it.
      if (!FAgain && !FSteps.empty()) FSteps.pop_front();
    };
  }
  // Works only from inside a running step: the flag is cleared just before each step, so setting
  // it anywhere else has no effect.
  void Again() { FAgain = true; }
  // Types Key into the active password dialog's edit, after Text; the dialog keys do the rest.
  std::function<void()> PressInPasswordDialog(const std::string& Text, WPARAM Key) {
    // Tries lives in the closure, which is why the lambda is mutable and why Drive must call the
    // stored step rather than a copy.
    return [this, Text, Key, Tries = 0]() mutable {
      auto* F = Screen().FindForm<TPassInputForm>();
      if (!F || Screen().ActiveForm() != F) {
        // With a tick every 30 ms, 149 retries give the dialog about 4.5 seconds to become active;
        // the 150th failed look reports the failure.
        if (++Tries < 150) return Again();
        ADD_FAILURE() << "the password dialog never became active";
        // No step is left to answer the dialog at this point, so without a close the modal call
        // would go on waiting.
        if (F) SendMessageW(F->Handle(), WM_CLOSE, 0, 0);
        return;
      }
      F->PasswordLabeledEdit.SetText(Text);
      F->PasswordLabeledEdit.SetFocus();
      // Posted rather than sent: the key has to pass through the message loop, where dialog keys
      // such as Enter and Escape are translated. A sent message would go straight to the edit.
      PostMessageW(F->PasswordLabeledEdit.Handle(), WM_KEYDOWN, Key, 1);
    };
  }
  // BM_CLICK is sent, so the button's handler has already run when this returns; closing the
  // window may still need pumping.
  static void Click(const TControl& Button) { SendMessageW(Button.Handle(), BM_CLICK, 0, 0); }
  static RECT ClientRectIn(HWND Wnd, HWND Parent) {
    RECT R;
    GetWindowRect(Wnd, &R);
    // A RECT is two POINTs in memory, hence the count of 2; the null source window means screen
    // coordinates.
    MapWindowPoints(nullptr, Parent, reinterpret_cast<POINT*>(&R), 2);
    return R;
  }

  TRecordingPower Power;
  int Saves = 0;
  std::vector<std::string> Caught;
  uint8_t KeptShutdownType = 0;
  uint16_t KeptPercentage = 0;

private:
  std::deque<std::function<void()>> FSteps;
  bool FAgain = false;
  TTimer FDriver;
};

TEST_F(DialogsTest, PlainTimedMessageCountsDownOnTopAndClosesWithoutAction) {
  TTimedMessageForm* F = ShowTimedMessage(30, "Downloaded more than 1 GB", false);
  ASSERT_TRUE(IsTimedMessageOpen());
  // Copied now because the form may be gone after closing, while IsWindow can still be asked about
  // the old handle.
  const HWND H = F->Handle();
  wchar_t Caption[64];
  GetWindowTextW(H, Caption, 64);
  EXPECT_EQ(FromWide(Caption), "Trafnix Notification");
  EXPECT_TRUE(GetWindowLongPtrW(H, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(F->ButtonOk.Text(), "&OK (30 s)");
  EXPECT_EQ(F->LabelInfo.Text(), "Downloaded more than 1 GB");
  EXPECT_FALSE(F->ButtonCancel.Visible());
  // Alone, OK sits in the middle.
  RECT Client, Ok = ClientRectIn(F->ButtonOk.Handle(), H);
  GetClientRect(H, &Client);
  // Both values are in client coordinates of the window; the tolerance of 2 absorbs the rounding
  // of the halves.
  EXPECT_NEAR((Ok.left + Ok.right) / 2, Client.right / 2, 2);
  // Escape has no visible Cancel to press.
  SendMessageW(H, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(IsWindowVisible(H));
  Click(F->ButtonOk);
  EXPECT_TRUE(PumpUntil([] { return !IsTimedMessageOpen(); }));
  EXPECT_FALSE(IsWindow(H));
  EXPECT_TRUE(Power.Actions.empty());
  EXPECT_TRUE(Caught.empty());
}

TEST_F(DialogsTest, ShutdownWarningActsOnceWhenTheCountEndsOrOkIsPressed) {
  ShutdownType = 2;
  // Zero seconds: the action runs as soon as the window is shown.
  ShowTimedMessage(0, "Shutting down", true);
  // Checked before any pumping by the test, so the action must have run within ShowTimedMessage
  // itself.
  EXPECT_EQ(Power.Actions, std::vector<TPowerAction>{paHibernate});
  EXPECT_TRUE(PumpUntil([] { return !IsTimedMessageOpen(); }));

  // One second: the timer brings it to zero.
  Power.Actions.clear();
  // The types these cases rely on are 0 for power off, 2 for hibernate and 3 for restart; 9
  // further down matches no action.
  ShutdownType = 3;
  TTimedMessageForm* F = ShowTimedMessage(1, "Restarting", true);
  EXPECT_EQ(F->ButtonOk.Text(), "&OK (1 s)");
  EXPECT_TRUE(F->ButtonCancel.Visible());
  EXPECT_TRUE(PumpUntil([] { return !IsTimedMessageOpen(); }, 4000));
  EXPECT_EQ(Power.Actions, std::vector<TPowerAction>{paRestart});

  // OK pressed twice before the window has gone still acts once; Enter is OK.
  Power.Actions.clear();
  ShutdownType = 0;
  F = ShowTimedMessage(60, "Powering off", true);
  SendMessageW(F->Handle(), WM_COMMAND, IDOK, 0);
  // The form is still there for a second press because no messages were pumped after the first. An
  // action run twice would make the vector two long and fail the comparison.
  Click(F->ButtonOk);
  EXPECT_EQ(Power.Actions, std::vector<TPowerAction>{paPowerOff});
  EXPECT_TRUE(PumpUntil([] { return !IsTimedMessageOpen(); }));

  // A broken type closes the window silently.
  Power.Actions.clear();
  ShutdownType = 9;
  F = ShowTimedMessage(60, "Broken", true);
  Click(F->ButtonOk);
  EXPECT_TRUE(PumpUntil([] { return !IsTimedMessageOpen(); }));
  EXPECT_TRUE(Power.Actions.empty());
  EXPECT_TRUE(Caught.empty());
}

TEST_F(DialogsTest, CancelDuringTheCountdownStopsEverything) {
  ShutdownType = 0;
  TTimedMessageForm* F = ShowTimedMessage(1, "Shutting down", true);
  SendMessageW(F->Handle(), WM_COMMAND, IDCANCEL, 0);  // Escape presses Cancel
  EXPECT_TRUE(PumpUntil([] { return !IsTimedMessageOpen(); }));
  // The condition is never true, so this simply pumps for 1.5 seconds, longer than the one-second
  // count. A timer that survived Cancel would reach zero in that time and record an action.
  PumpUntil([] { return false; }, 1500);
  EXPECT_TRUE(Power.Actions.empty());
}

// Holds the shutdown warning, the quota reminder and the password dialog on screen, apart, for a
// screenshot when TRAFNIX_SCREENSHOT_MS is set.
TEST_F(DialogsTest, DialogsOnScreen) {
  const char* Hold = std::getenv("TRAFNIX_SCREENSHOT_MS");
  TTimedMessageForm* F = ShowTimedMessage(
      60, "Your computer will be shut down as per your instruction: Received more than 500 MB in 10 minutes", true);
  auto* R = ShowQuotaReminder(60, "Your quota has been used by 85%. Please choose 'Quota' from the popup menu for details.");
  // SWP_NOSIZE makes the zero width and height ignored, so the window is moved and keeps its size.
  SetWindowPos(R->Handle(), nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  TPassInputForm P(nullptr);
  P.Create();
  P.Show();
  SetWindowPos(P.Handle(), nullptr, 20, 600, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // Without the variable the windows stay for 100 ms, just enough to exercise showing them
  // together.
  PumpUntil([] { return false; }, Hold ? std::atoi(Hold) : 100);
  // Compares only the beginning of the text, because the number of seconds left depends on how
  // long the windows were held.
  EXPECT_EQ(F->ButtonOk.Text().rfind("&OK (", 0), 0u);
  Click(F->ButtonCancel);
  Click(R->ButtonOk);
  // IsTimedMessageOpen covers the quota reminder too, so both windows have to be gone.
  EXPECT_TRUE(PumpUntil([] { return !IsTimedMessageOpen(); }));
}

TEST_F(DialogsTest, QuotaReminderWritesTheChoiceHoweverItIsClosed) {
  std::vector<std::pair<TDateTime, int>> Stored;
  int ReminderType = 1;
  const int LastDay = EncodeDate(2030, 1, 31);
  // The hooks read ReminderType and LastDay by reference, so assigning to ReminderType later
  // changes what the next reminder sees.
  SetQuotaReminderHooks({[&] { return ReminderType; }, [&] { return LastDay; },
                         [&](TDateTime Next, uint8_t Type) { Stored.emplace_back(Next, Type); }});
  QuotaOverusePercentage = 80;
  auto* F = ShowQuotaReminder(60, "Your quota has been used by 81%.");
  ASSERT_TRUE(IsTimedMessageOpen());
  // Type 1 preselects the reminder by usage and type 0 the one by time; the same numbers come back
  // as the stored type.
  EXPECT_TRUE(F->ActionRemindMeSize.Checked());
  EXPECT_FALSE(F->ActionRemindMeTime.Checked());
  EXPECT_EQ(F->RemindMeComboBox.Count(), 5);
  EXPECT_EQ(F->RemindMeComboBox.Item(F->RemindMeComboBox.ItemIndex()), "One hour");
  // The list starts above the current threshold: with 80 it has four entries, from 85% at index 0
  // to 100% at index 3.
  ASSERT_EQ(F->RemindMeWhenComboBox.Count(), 4);
  EXPECT_EQ(F->RemindMeWhenComboBox.Item(0), "85%");
  EXPECT_EQ(F->RemindMeWhenComboBox.Item(3), "100%");
  EXPECT_EQ(F->ButtonOk.Text(), "&OK");  // no countdown
  // Longer than a second, so a running countdown would have changed the button's text.
  PumpUntil([] { return false; }, 1200);
  EXPECT_EQ(F->ButtonOk.Text(), "&OK");

  // Choosing a delay selects "by time"; the title bar's close stores it like OK.
  SendMessageW(F->RemindMeComboBox.Handle(), CB_SETCURSEL, rdNeverInThisPeriod, 0);
  // CB_SETCURSEL does not make the combo box notify its parent, so the notification a user's
  // choice would cause is sent by hand.
  SendMessageW(F->Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(F->RemindMeComboBox.Handle()), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(F->RemindMeComboBox.Handle()));
  EXPECT_TRUE(F->ActionRemindMeTime.Checked());
  EXPECT_FALSE(F->ActionRemindMeSize.Checked());
  PostMessageW(F->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil([] { return !IsTimedMessageOpen(); }));
  ASSERT_EQ(Stored.size(), 1u);
  // "Never in this period" is stored as the last millisecond of the period's last day. The unit is
  // days, so 1e-9 allows less than a tenth of a millisecond.
  EXPECT_NEAR(Stored[0].first, EncodeDateTime(2030, 1, 31, 23, 59, 59, 999), 1e-9);
  EXPECT_EQ(Stored[0].second, 0);
  // A reminder by time leaves the threshold alone, yet the settings are still saved once.
  EXPECT_EQ(QuotaOverusePercentage, 80);
  EXPECT_EQ(Saves, 1);

  // By usage: the higher percentage becomes the threshold, from now on.
  ReminderType = 0;
  F = ShowQuotaReminder(60, "Your quota has been used by 86%.");
  EXPECT_TRUE(F->ActionRemindMeTime.Checked());
  SendMessageW(F->RemindMeWhenComboBox.Handle(), CB_SETCURSEL, 1, 0);
  SendMessageW(F->Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(F->RemindMeWhenComboBox.Handle()), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(F->RemindMeWhenComboBox.Handle()));
  EXPECT_TRUE(F->ActionRemindMeSize.Checked());
  const TDateTime Before = Now();
  Click(F->ButtonOk);
  EXPECT_TRUE(PumpUntil([] { return !IsTimedMessageOpen(); }));
  ASSERT_EQ(Stored.size(), 2u);
  // The stored moment is the time of the click, which is not known exactly, so it is bracketed by
  // readings taken before and after.
  EXPECT_GE(Stored[1].first, Before);
  EXPECT_LE(Stored[1].first, Now());
  EXPECT_EQ(Stored[1].second, 1);
  // Index 1 in the list that begins at 85% is 90%, and this becomes the new threshold.
  EXPECT_EQ(QuotaOverusePercentage, 90);
  EXPECT_EQ(Saves, 2);

  // At the top only 100% is offered; a stored type that means nothing fails and leaves no window.
  QuotaOverusePercentage = 100;
  F = ShowQuotaReminder(60, "Your quota has been used by 100%.");
  EXPECT_EQ(F->RemindMeWhenComboBox.Count(), 1);
  Click(F->ButtonOk);
  EXPECT_TRUE(PumpUntil([] { return !IsTimedMessageOpen(); }));
  ReminderType = 2;
  EXPECT_THROW(ShowQuotaReminder(60, "x"), EAssertionFailed);
  EXPECT_FALSE(IsTimedMessageOpen());
}

TEST_F(DialogsTest, WaitWindowDisablesTheProgramAndCannotBeClosedByTheUser) {
  TForm Owner;
  Owner.Create();
  Owner.Show();
  // Declared outside the block so that the handle can still be checked once the progress window
  // has been destroyed.
  HWND Wait = nullptr;
  {
    // The block's end is part of the test: the destructor must remove the window and enable the
    // owner again.
    TProgressWindow P(&Owner);
    Wait = P.Form().Handle();
    EXPECT_TRUE(IsWindowVisible(Wait));
    EXPECT_FALSE(IsWindowEnabled(Owner.Handle()));
    // GetMenuState returns -1 for an item that does not exist, so the system menu must have no
    // Close entry at all.
    EXPECT_EQ(GetMenuState(GetSystemMenu(Wait, FALSE), SC_CLOSE, MF_BYCOMMAND), UINT(-1));
    P.SetLabelText("Stopping, please wait...");
    EXPECT_EQ(P.Form().Info.Text(), "Stopping, please wait...");
    SendMessageW(Wait, WM_CLOSE, 0, 0);
    // Bit 29 of the last argument says that Alt is held, which makes this Alt+F4. With WM_CLOSE
    // above, two ways of closing are tried.
    SendMessageW(Wait, WM_SYSKEYDOWN, VK_F4, 1 << 29);
    P.Update();
    EXPECT_TRUE(IsWindowVisible(Wait));
    // Centred on its owner.
    RECT O, W;
    GetWindowRect(Owner.Handle(), &O);
    GetWindowRect(Wait, &W);
    EXPECT_NEAR((W.left + W.right) / 2, (O.left + O.right) / 2, 2);
  }
  EXPECT_FALSE(IsWindow(Wait));
  EXPECT_TRUE(IsWindowEnabled(Owner.Handle()));
}

TEST_F(DialogsTest, PasswordDialogReturnsTheTextOnOkOnly) {
  std::string Password;
  // Shared by both steps: the first finds the form, the second clicks its button while the same
  // modal call is still running.
  TPassInputForm* Seen = nullptr;
  Drive({[&] {
           Seen = Screen().FindForm<TPassInputForm>();
           ASSERT_TRUE(Seen);
           Seen->PasswordLabeledEdit.SetText("s3cret");
         },
         [&] { Click(Seen->ModalCtrl.OKButton); }});
  ASSERT_TRUE(InputPassword(nullptr, "Enter a password to set", Password));
  EXPECT_EQ(Password, "s3cret");

  // What the dialog shows; Escape presses Cancel inside the button frame.
  std::string Label, Caption;
  LONG_PTR EditStyle = 0;
  // The values are copied out while the dialog is up, since the form no longer exists when
  // InputPassword returns.
  Drive({[&] {
           auto* F = Screen().FindForm<TPassInputForm>();
           Label = F->PasswordLabel.Text();
           wchar_t C[64];
           GetWindowTextW(F->Handle(), C, 64);
           Caption = FromWide(C);
           EditStyle = GetWindowLongPtrW(F->PasswordLabeledEdit.Handle(), GWL_STYLE);
         },
         PressInPasswordDialog("typed", VK_ESCAPE)});
  // A marker value: it shows that a cancelled dialog leaves the caller's string untouched.
  Password = "kept";
  EXPECT_FALSE(InputPassword(nullptr, "Confirm the password", Password));
  EXPECT_EQ(Password, "kept");
  EXPECT_EQ(Label, "Confirm the password");
  EXPECT_EQ(Caption, "Password input");
  EXPECT_TRUE(EditStyle & ES_PASSWORD);
  EXPECT_EQ(Screen().FindForm<TPassInputForm>(), nullptr);

  // Enter presses the default OK button.
  Drive({PressInPasswordDialog("by enter", VK_RETURN)});
  ASSERT_TRUE(InputPassword(nullptr, "Please enter the password", Password));
  EXPECT_EQ(Password, "by enter");
}

TEST_F(DialogsTest, CheckPasswordThroughTheDialogs) {
  std::string Stored = "clear";
  auto Type = [](const std::string& Text) {
    return [Text] {
      auto* F = Screen().FindForm<TPassInputForm>();
      ASSERT_TRUE(F);
      F->PasswordLabeledEdit.SetText(Text);
      SendMessageW(F->Handle(), WM_COMMAND, IDOK, 0);
    };
  };
  Drive({Type("clear")});
  // The stored password starts as plain text. Entering it correctly passes the check, replaces the
  // text with a hash and saves the settings once.
  EXPECT_NO_THROW(CheckPassword(nullptr, Stored));
  EXPECT_TRUE(IsPasswordHash(Stored));
  EXPECT_EQ(Saves, 1);

  std::string BoxText;
  // A wrong password brings up a message box inside CheckPassword, so a second step is needed to
  // read and close it; otherwise the call would not return.
  Drive({Type("wrong"), [&] {
           HWND Box = FindOwnDialog();
           ASSERT_TRUE(Box);
           wchar_t T[128] = {};
           // This id addresses the item that holds the box's message, as the comparison below
           // confirms.
           GetDlgItemTextW(Box, 0xFFFF, T, 128);
           BoxText = FromWide(T);
           PostMessageW(Box, WM_COMMAND, IDOK, 0);
         }});
  EXPECT_THROW(CheckPassword(nullptr, Stored), EAbort);
  EXPECT_EQ(BoxText, "The password is incorrect");
}

// A form carrying one of each frame, so the tests can work the frames through a real parent
// window. The frames are made in FormCreate because they need the form's handle.
class TFramesForm : public TForm {
public:
  TFrameFileChooser Chooser;
  TFrameSpinEditor Spin;
  TModalControlFrame Buttons;
  TModalControlVerticalFrame Stacked;

protected:
  void FormCreate() override {
    SetClientSize(400, 200);
    Chooser.Create(Handle(), 10, 10);
    Spin.Create(Handle(), 10, 50);
    Buttons.Create(Handle(), 10, 100);
    Stacked.Create(Handle(), 300, 100);
  }
};

TEST_F(DialogsTest, FileChooserQuotesWhenAskedAndReportsChanges) {
  TFramesForm F;
  F.Create();
  std::vector<const TControl*> Senders;
  F.Chooser.OnChange = [&](TControl& Sender) { Senders.push_back(&Sender); };
  F.Chooser.QuoteNames = true;
  F.Chooser.ChooseFileName(R"(C:\Program Files\Tool\tool.exe)");
  EXPECT_EQ(F.Chooser.GetFileName(), R"("C:\Program Files\Tool\tool.exe")");
  F.Chooser.QuoteNames = false;
  F.Chooser.ChooseFileName(R"(C:\Program Files\Tool\tool.exe)");
  EXPECT_EQ(F.Chooser.GetFileName(), R"(C:\Program Files\Tool\tool.exe)");
  // Each pick changes the edit (its change) and then reports the button.
  ASSERT_EQ(Senders.size(), 4u);
  EXPECT_EQ(Senders[0], &F.Chooser.EditFileName);
  EXPECT_EQ(Senders[1], &F.Chooser.ButtonChooseFileName);

  wchar_t Temp[MAX_PATH];
  GetTempPathW(MAX_PATH, Temp);
  const std::string Existing = FromWide(Temp) + "trafnix chooser.txt";
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // dialog is asked to open it.
  std::ofstream(ToWide(Existing).c_str()) << "x";
  // Through the open-file dialog itself.
  F.Chooser.QuoteNames = true;
  F.Chooser.SetFilter("Text files", "*.txt");
  Senders.clear();
  Drive({[&] {
    HWND Dialog = FindOwnDialog();
    if (!Dialog) return Again();  // the dialog builds itself on a thread of its own
    // The name is written to both ids; SetDlgItemTextW merely fails for an id the dialog does not
    // have.
    for (int Id : {0x47c, 0x480}) SetDlgItemTextW(Dialog, Id, ToWide(Existing).c_str());
    PostMessageW(Dialog, WM_COMMAND, IDOK, 0);
  }});
  F.Chooser.ButtonChooseFileNameClick();
  EXPECT_EQ(F.Chooser.GetFileName(), "\"" + Existing + "\"");
  ASSERT_FALSE(Senders.empty());
  // Only the last report is checked, because the edit may report its own change first.
  EXPECT_EQ(Senders.back(), &F.Chooser.ButtonChooseFileName);
  F.Chooser.SetFileName(Existing);
  EXPECT_TRUE(F.Chooser.FileExists());
  F.Chooser.SetFileName(FromWide(Temp));
  EXPECT_FALSE(F.Chooser.FileExists());  // a folder
  F.Chooser.SetFileName(Existing + ".missing");
  EXPECT_FALSE(F.Chooser.FileExists());
  DeleteFileW(ToWide(Existing).c_str());
}

TEST_F(DialogsTest, FileDialogRunsApartFromTheCallersThreadAndReturnsTheChoice) {
  TFramesForm Owner;
  Owner.Create();
  Owner.Show();
  wchar_t Temp[MAX_PATH];
  GetTempPathW(MAX_PATH, Temp);
  const std::string Typed = FromWide(Temp) + "trafnix dialog";
  struct {
    bool Apart = false, OwnerDisabled = false, FocusInside = false, Handled = false;
  } Seen;
  bool Handled = false;
  // Finds the dialog, notes what holds while it is up, then types Typed (when given) and presses Button.
  auto Press = [&](int Button, const std::string& Name) {
    // Button and Name are captured by value: the step runs long after Press has returned, and Name
    // may refer to a temporary string. The rest is captured by reference and outlives the dialog.
    return [&, Button, Name] {
      const HWND Dialog = FindOwnDialog();
      if (!Dialog) return Again();
      GUITHREADINFO Info{};
      Info.cbSize = sizeof Info;
      const DWORD Thread = GetWindowThreadProcessId(Dialog, nullptr);
      // The dialog belongs to another thread, whose focus GetFocus would not see. Waiting until
      // some window there has the focus also tells that the dialog is ready for input.
      if (!GetGUIThreadInfo(Thread, &Info) || !Info.hwndFocus) return Again();  // still building itself
      Seen = {Thread != GetCurrentThreadId(), !IsWindowEnabled(Owner.Handle()), IsChild(Dialog, Info.hwndFocus) != FALSE,
              Handled};
      if (!Name.empty())
        for (int Id : {0x47c, 0x480}) SetDlgItemTextW(Dialog, Id, ToWide(Name).c_str());
      PostMessageW(Dialog, WM_COMMAND, Button, 0);
    };
  };
  const struct {
    int Button;
    bool Chosen;
    std::string Expected;  // the name afterwards
  } Cases[] = {{IDOK, true, Typed + ".csv"}, {IDCANCEL, false, "kept"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Button);
    TFileDialogOptions O;
    O.Save = true;
    O.Filter = "Plain text|*.txt|CSV|*.csv";
    O.DefaultExt = ".txt";
    // Filter indices count from one, so 2 selects CSV. The typed name has no extension and is
    // expected to come back with ".csv", so the chosen filter outweighs DefaultExt.
    O.FilterIndex = 2;
    std::string Name = "kept";
    Handled = false;
    // Nothing pumps between here and the prompt, so Handled can be true in Seen only if the
    // caller's messages are served while the dialog is up.
    Queue([&] { Handled = true; });  // the caller's own message, posted just before
    Drive({Press(C.Button, C.Chosen ? Typed : "")});
    EXPECT_EQ(PromptForFile(Owner.Handle(), O, Name), C.Chosen);
    EXPECT_EQ(Name, C.Expected);
    EXPECT_EQ(O.FilterIndex, 2);
    EXPECT_TRUE(Seen.Apart);
    EXPECT_TRUE(Seen.OwnerDisabled);
    EXPECT_TRUE(Seen.FocusInside);
    EXPECT_TRUE(Seen.Handled);
    EXPECT_TRUE(IsWindowEnabled(Owner.Handle()));
    // Activation may return to the owner a little after the prompt has ended, hence the pumping.
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == Owner.Handle(); }));
  }
}

TEST_F(DialogsTest, FileDialogIsCancelledWhenTheApplicationEnds) {
  Drive({[&] {
    if (!FindOwnDialog()) return Again();
    // Nobody presses a button here: ending the application must by itself make the prompt return
    // false and leave the name as it was.
    Application().Terminate();
  }});
  std::string Name = "kept";
  EXPECT_FALSE(PromptForOpenFile(nullptr, "All files|*.*", Name));
  EXPECT_EQ(Name, "kept");
  // The dialog runs on its own thread, so its window may outlast the prompt's return for a moment.
  EXPECT_TRUE(PumpUntil([] { return !FindOwnDialog(); }));
}

TEST_F(DialogsTest, SpinEditorHoldsSixteenBitValuesAndAsksBeforeArrowSteps) {
  TFramesForm F;
  F.Create();
  F.Show();
  int Changes = 0;
  F.Spin.OnChange = [&] { ++Changes; };
  EXPECT_EQ(F.Spin.EditValue.Text(), "0");
  // The limits lie outside the 16-bit range on purpose: setting 40000 yields 32767 and -40000
  // yields -32768.
  F.Spin.SetMin(-40000);
  F.Spin.SetMax(40000);
  F.Spin.SetValue(40000);
  EXPECT_EQ(F.Spin.GetValue(), 32767);
  F.Spin.SetValue(-40000);
  EXPECT_EQ(F.Spin.GetValue(), -32768);
  F.Spin.SetMin(0);
  F.Spin.SetMax(100);
  F.Spin.SetValue(40);
  EXPECT_EQ(F.Spin.GetValue(), 40);
  EXPECT_EQ(F.Spin.EditValue.Text(), "40");
  EXPECT_GT(Changes, 0);

  // The up arrow, refused and then allowed, steps by the increment.
  F.Spin.SetIncrement(5);
  bool Allow = false;
  int Asked = 0;
  // The handler answers through its reference argument; false refuses the step and leaves the
  // value as it is.
  F.Spin.OnChanging = [&](bool& A) { ++Asked, A = Allow; };
  const HWND Up = F.Spin.UpDownValue.Handle();
  RECT R;
  GetClientRect(Up, &R);
  // A quarter of the way down lies in the upper half of the control, which is the up arrow.
  const LPARAM TopHalf = MAKELPARAM(R.right / 2, R.bottom / 4);
  auto Press = [&] {
    SendMessageW(Up, WM_LBUTTONDOWN, MK_LBUTTON, TopHalf);
    SendMessageW(Up, WM_LBUTTONUP, 0, TopHalf);
  };
  Press();
  EXPECT_EQ(F.Spin.GetValue(), 40);
  Allow = true;
  Press();
  EXPECT_EQ(F.Spin.GetValue(), 45);
  // The refused press was asked about too, so two presses give two questions but only one step,
  // from 40 to 45.
  EXPECT_EQ(Asked, 2);
}

TEST_F(DialogsTest, ButtonFramesSetTheModalResultSideBySideOrStacked) {
  TFramesForm F;
  F.Create();
  // Gives the whole rectangle in the parent's coordinates; the checks below take the left edge for
  // the row and the top edge for the stack.
  const auto Left = [&](const TControl& C) { return ClientRectIn(C.Handle(), GetParent(C.Handle())); };
  EXPECT_EQ(Left(F.Buttons.CancelButton).left - Left(F.Buttons.OKButton).left, ScaleByDPI(88));
  EXPECT_EQ(Left(F.Stacked.CancelButton).top - Left(F.Stacked.OKButton).top, ScaleByDPI(34));
  EXPECT_EQ(F.Buttons.OKButton.Text(), "&OK");
  EXPECT_EQ(F.Stacked.CancelButton.Text(), "&Cancel");
  // Queued first because ShowModal blocks; the click then arrives inside its loop. The same form
  // is shown modally twice, so a result left from the first run must not decide the second.
  Drive({[&] { Click(F.Buttons.OKButton); }});
  EXPECT_EQ(F.ShowModal(), mrOk);
  Drive({[&] { Click(F.Stacked.CancelButton); }});
  EXPECT_EQ(F.ShowModal(), mrCancel);
}

}  // namespace
