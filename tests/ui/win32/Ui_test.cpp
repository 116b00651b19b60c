/*
 * Drives the application loop, forms, timers, tray icon and message box through real windows and
 * messages, on the thread that runs the tests. Most cases set up a handler or post a message, let
 * PumpUntil turn the loop, and then check what the handlers recorded. Calls that block in a loop
 * of their own, such as ShowModal and ShowMessageBox, are steered from a timer that fires inside
 * that loop. The fixture gathers the text of exceptions that reach Application's handler, and a
 * fake shell function takes the place of the real one where the tray's exact calls matter.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "common/CallQueue.h"
#include "common/Exceptions.h"
#include "common/Thread.h"
#include "ui/win32/Application.h"
#include "ui/win32/Forms.h"
#include "ui/win32/MessageBox.h"
#include "ui/win32/Timer.h"
#include "ui/win32/TrayIcon.h"

#include "MessagePump.h"
#include "OwnDialog.h"

namespace {

class UiTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application().Initialize();
    Application().OnException = [this](const std::string& M) { Caught.push_back(M); };
  }
  // The handler captures this fixture, so it must be gone before the fixture is destroyed;
  // Application() is used again by the next test.
  void TearDown() override { Application().OnException = nullptr; }
  std::vector<std::string> Caught;
};

class TSyncThread : public TThread {
public:
  explicit TSyncThread(std::function<void()> Call) : FCall(std::move(Call)) {}
  // Waits here because FCall is destroyed before the base class destructor runs, and Execute may
  // still be using it.
  ~TSyncThread() override { WaitFor(); }

protected:
  void Execute() override { Synchronize(FCall); }

private:
  std::function<void()> FCall;
};

TEST_F(UiTest, SynchronizeRunsOnTheGuiThreadWhetherItWaitsOrPumps) {
  const DWORD Gui = GetCurrentThreadId();
  std::atomic<DWORD> RanOn{0};
  {
    TSyncThread T([&] { RanOn = GetCurrentThreadId(); });
    T.Start();
    // Synchronize needs the GUI thread to run the call, so a plain blocking wait here would leave
    // both threads waiting for each other.
    GuiCallQueue().WaitForThread(T);  // blocks the GUI thread, yet serves the call
    EXPECT_EQ(RanOn, Gui);
  }
  // Zero is no valid thread id, so it can mean "not run yet" for the pump below.
  RanOn = 0;
  TSyncThread T([&] { RanOn = GetCurrentThreadId(); });
  T.Start();
  EXPECT_TRUE(PumpUntil([&] { return RanOn != 0; }));  // reached through the posted wake-up
  EXPECT_EQ(RanOn, Gui);
  T.WaitFor();
}

TEST_F(UiTest, IdleHandlersRunWhenTheQueueRunsEmpty) {
  int Runs = 0;
  const int Id = Application().AddIdleHandler([&] { ++Runs; });
  PostMessageW(nullptr, WM_NULL, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return Runs > 0; }));
  Application().RemoveIdleHandler(Id);
  const int After = Runs;
  // A condition that stays false makes PumpUntil use up its whole time. Its own 10 ms timer keeps
  // the queue filling and emptying, which gives a handler that was still registered many chances
  // to run.
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(Runs, After);
}

TEST_F(UiTest, ExceptionsInTimersAndWindowProceduresReachTheBarrier) {
  TTimer Timer;
  Timer.SetInterval(10);
  Timer.OnTimer = [] { throw Exception("timer failed"); };
  ASSERT_TRUE(PumpUntil([&] { return !Caught.empty(); }));
  EXPECT_EQ(Caught[0], "timer failed");
  // A handler that detaches itself runs to its end, once.
  int Runs = 0;
  // The handler clears the function object it is running from and then still uses its capture of
  // Runs, so the timer has to keep the running handler alive until it returns.
  Timer.OnTimer = [&] {
    Timer.OnTimer = nullptr;
    ++Runs;
  };
  // At a 10 ms interval, 200 ms leaves room for many more ticks, yet Runs must stay at 1.
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(Runs, 1);
  EXPECT_TRUE(Timer.Enabled());

  struct TThrowing : TForm {
    void WndProc(TMessage& M) override {
      TForm::WndProc(M);
      if (M.Msg == WM_USER + 5) throw std::runtime_error("window failed");
    }
  } Form;
  Form.Create();
  Caught.clear();
  // Sending to a window of the same thread calls its procedure directly, so Caught is filled by
  // the time this returns.
  SendMessageW(Form.Handle(), WM_USER + 5, 0, 0);
  ASSERT_EQ(Caught.size(), 1u);
  EXPECT_EQ(Caught[0], "window failed");
  EXPECT_TRUE(IsWindow(Form.Handle()));
  // EAbort stays silent.
  Timer.OnTimer = [&] { Timer.OnTimer = nullptr, throw EAbort(); };
  // Caught still holds the window's message, so a size of 1 afterwards means EAbort added nothing.
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(Caught.size(), 1u);
}

struct TModalForm : TForm {
  int Refusals = 0;
  // Each refusal uses up one count: with Refusals at 1, the first close is turned down and the
  // second goes through.
  void FormClose(TCloseAction& Action) override {
    if (Refusals > 0) --Refusals, Action = caNone;
  }
};

TEST_F(UiTest, ShowModalDisablesTheOthersAndReturnsItsResult) {
  TForm Other;
  Other.Create();
  Other.Show();
  TModalForm Modal;
  Modal.Create();
  Modal.Refusals = 1;
  bool OtherWasDisabled = false;
  int Steps = 0;
  TTimer Driver;
  Driver.SetInterval(20);
  // Ticks arrive inside ShowModal's loop. Step 0 sets mrOk and FormClose refuses it; step 1 finds
  // the form still visible and sets mrOk again, which ends the loop with Steps at 2.
  Driver.OnTimer = [&] {
    switch (Steps++) {
      case 0: OtherWasDisabled = !IsWindowEnabled(Other.Handle()); Modal.ModalResult = mrOk; break;  // refused
      case 1: EXPECT_TRUE(Modal.Visible()); Modal.ModalResult = mrOk; break;
      default: break;
    }
  };
  EXPECT_EQ(Modal.ShowModal(), mrOk);
  EXPECT_EQ(Steps, 2);
  EXPECT_TRUE(OtherWasDisabled);
  EXPECT_TRUE(IsWindowEnabled(Other.Handle()));
  EXPECT_FALSE(Modal.Visible());
  // The close box of a modal form cancels.
  Driver.OnTimer = [&] { PostMessageW(Modal.Handle(), WM_CLOSE, 0, 0), Driver.OnTimer = nullptr; };
  EXPECT_EQ(Modal.ShowModal(), mrCancel);
}

TEST_F(UiTest, DialogKeysMoveTheFocusInTheActiveForm) {
  TForm Form;
  Form.DialogKeys = true;
  Form.Create();
  auto Button = [&](int Y) {
    return CreateWindowExW(0, L"BUTTON", L"b", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, Y, 80, 24, Form.Handle(),
                           nullptr, GetModuleHandleW(nullptr), nullptr);
  };
  const HWND First = Button(10), Second = Button(40);
  Form.Show();
  ASSERT_TRUE(PumpUntil([&] { return Screen().ActiveForm() == &Form; }));
  SetFocus(First);
  // Posted, because a sent message would go straight to the button's procedure and bypass the
  // message loop.
  PostMessageW(First, WM_KEYDOWN, VK_TAB, 0);
  EXPECT_TRUE(PumpUntil([&] { return GetFocus() == Second; }, 2000));
}

struct TFreeingForm : TForm {
  explicit TFreeingForm(bool& Freed) : FFreed(Freed) {}
  ~TFreeingForm() override { FFreed = true; }
  void FormClose(TCloseAction& Action) override { Action = caFree; }
  bool& FFreed;
};

TEST_F(UiTest, FormsThatFreeThemselvesLeaveTheRegistry) {
  bool Freed = false;
  // Not deleted here: caFree makes the form delete itself, so after the pump the pointer must not
  // be followed.
  auto* Form = new TFreeingForm(Freed);
  Form->Create();
  Form->Show();
  EXPECT_EQ(Screen().FindForm<TFreeingForm>(), Form);
  PostMessageW(Form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return Freed; }));
  EXPECT_EQ(Screen().FindForm<TFreeingForm>(), nullptr);
}

TEST_F(UiTest, TrayIconTellsClicksFromDoubleClicks) {
  TTrayIcon Tray;
  int Clicks = 0, Doubles = 0, Popups = 0;
  Tray.OnClick = [&] { ++Clicks; };
  Tray.OnDblClick = [&] { ++Doubles; };
  Tray.OnPopup = [&] { ++Popups; };
  // A double click arrives as down, up, double-click, up. The second up must not count as another
  // click, hence one click and one double click.
  for (UINT M : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP})
    SendMessageW(Tray.Handle(), TTrayIcon::CallbackMessage, 1, M);
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Doubles, 1);
  EXPECT_EQ(Popups, 1);
  // A long hint is cut to the record's field instead of failing; the identity rides along.
  Tray.SetHint(std::string(300, 'x'));
  Tray.SetGuid({0x3a, 0x1f, 0x77, 0x01, 0x5c, 0x42, 0x9d, 0x4e, 0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77});
  try {
    Tray.SetVisible(true);
  } catch (const EOSError&) {
    GTEST_SKIP() << "this desktop's tray refused the icon";
  }
  // The shell announces a newly created taskbar with this message, and icons have to be added
  // again then.
  SendMessageW(Tray.Handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(Tray.Visible());
  Tray.BalloonTitle = "Title";
  Tray.BalloonHint = std::string(400, 'y');
  Tray.ShowBalloonHint();
  Tray.SetVisible(false);
}

// A shell that keeps each icon GUID for the program file that first used it, as Windows does.
struct TGuidKeepingShell {
  static inline std::vector<std::pair<DWORD, bool>> Calls;  // message, with a GUID
  static inline bool RefuseAll = false;
  static BOOL Notify(DWORD Message, NOTIFYICONDATAW* Data) {
    const bool WithGuid = Data->uFlags & NIF_GUID;
    Calls.emplace_back(Message, WithGuid);
    // With RefuseAll off, an add with a GUID fails and one without succeeds; other messages are
    // accepted.
    if (RefuseAll || (Message == NIM_ADD && WithGuid)) return FALSE;
    return TRUE;
  }
};

TEST_F(UiTest, AnIconWhoseGuidTheShellRefusesIsAddedByItsWindow) {
  // Saves the real function before it is replaced and puts it back on every way out, including the
  // skip. It outlives the inner block, so the icon's removal still reaches the fake.
  struct TRestore {
    TTrayIcon::TShellNotify Real = TTrayIcon::ShellNotify;
    ~TRestore() { TTrayIcon::ShellNotify = Real; }
  } Restore;
  TTrayIcon::ShellNotify = TGuidKeepingShell::Notify;
  TGuidKeepingShell::Calls.clear();
  {
    TTrayIcon Tray;
    Tray.SetGuid({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    if (!Tray.HasGuid()) GTEST_SKIP() << "no icon GUIDs on this Windows version";
    // No shell at all: refused, and the next try starts with the GUID again.
    TGuidKeepingShell::RefuseAll = true;
    EXPECT_THROW(Tray.SetVisible(true), EOSError);
    EXPECT_TRUE(Tray.HasGuid());
    TGuidKeepingShell::RefuseAll = false;
    // Drops the refused attempts, so that the exact list compared below starts with the next add.
    TGuidKeepingShell::Calls.clear();
    Tray.SetVisible(true);
    EXPECT_TRUE(Tray.Visible());
    EXPECT_FALSE(Tray.HasGuid());
    Tray.SetHint("changed");
    // Every later call names the icon the way it was added.
    EXPECT_EQ(TGuidKeepingShell::Calls,
              (std::vector<std::pair<DWORD, bool>>{{NIM_ADD, true}, {NIM_ADD, false}, {NIM_MODIFY, false}}));
  }
  // The icon's destructor has removed it by now, again without the GUID.
  EXPECT_EQ(TGuidKeepingShell::Calls.back(), std::make_pair(DWORD(NIM_DELETE), false));
}

}  // namespace

namespace {

TEST_F(UiTest, MessageBoxCaptionsFollowTheKind) {
  const struct {
    TMsgDlgType Type;
    const wchar_t* Caption;  // null: whatever the system shows for a box without caption
  } Cases[] = {{mtInformation, L"Trafnix"}, {mtConfirmation, L"Trafnix"}, {mtError, nullptr}, {mtWarning, nullptr}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Type);
    std::wstring Seen;
    TTimer Closer;  // timers run inside the box's own loop
    Closer.SetInterval(50);
    Closer.OnTimer = [&] {
      const HWND Box = FindOwnDialog();
      if (!Box) return;
      wchar_t Text[64] = {};
      GetWindowTextW(Box, Text, 64);
      Seen = Text;
      // Detached before the answer is posted, so a later tick can't answer the box twice.
      Closer.OnTimer = nullptr;
      PostMessageW(Box, WM_COMMAND, IDOK, 0);
    };
    ShowMessageBox(nullptr, "Text", C.Type);
    if (C.Caption) EXPECT_EQ(Seen, C.Caption);
    else EXPECT_NE(Seen, L"Trafnix");
  }
}

}  // namespace
