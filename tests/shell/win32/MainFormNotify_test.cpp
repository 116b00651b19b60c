// The notification actions and the scheduled reports as the main window carries them out.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/TempFolder.h"
#include "../../ui/win32/MessagePump.h"
#include "MainFormFixture.h"
#include "TickFakes.h"
#include "engine/ConfigStore.h"
#include "engine/DiskDB.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "engine/SettingsLists.h"
#include "engine/SharedRoutines.h"
#include "platform/FakeClock.h"
#include "shell/win32/MainForm.h"
#include "ui/PowerActions.h"
#include "ui/win32/Application.h"
#include "ui/win32/TimedMessageForm.h"

namespace {

// Keeps the power actions it is asked for instead of carrying them out, so a test can confirm a
// shutdown and go on running.
struct TPowerRecorder : IPowerControl {
  std::vector<TPowerAction> Actions;
  void Run(TPowerAction A) override { Actions.push_back(A); }
};

std::vector<TTimedMessageForm*> TimedMessages() {
  std::vector<TTimedMessageForm*> R;
  for (TForm* F : Screen().Forms())
    if (auto* M = dynamic_cast<TTimedMessageForm*>(F)) R.push_back(M);
  return R;
}

class MainFormNotifyWin32 : public ::testing::Test {
protected:
  void SetUp() override {
    ResetSettingsToDefaults();
    DiskDB = std::make_unique<TDiskDB>(":memory:");
    DiskDB->Open();
    UseSettingsTable(*DiskDB);
    SetPowerControl(&Power);
    StartApplication();
  }
  // Open messages are released while the application still runs, and the settings store is
  // detached before its database goes. DiskDB and AutoReportList live outside the fixture, so they
  // are cleared by hand.
  void TearDown() override {
    for (TTimedMessageForm* M : TimedMessages()) M->Release();
    EndApplication();
    SetPowerControl(nullptr);
    SetConfigTableStore(nullptr);
    AutoReportList.clear();
    DiskDB.reset();
    ResetSettingsToDefaults();
  }
  TMainTrafnixForm* StartMain() {
    auto* Main = Application().CreateForm<TMainTrafnixForm>(std::make_unique<TCountingAdapters>());
    Main->CreateGraphForm();
    Main->ApplySettings();
    return Main;
  }
  TPowerRecorder Power;
};

TEST_F(MainFormNotifyWin32, ASampleOverTheAmountRunsTheChosenActions) {
  TTempFolder Folder;
  const std::string Out = Folder.File("notify.txt");
  EnableNotifications = true;
  NotifyCondition = 2;  // received more than 1 byte within 30 seconds
  NotifyConditionAmount = 1;
  NotifyConditionAmountUnit = 3;
  NotifyTimeMin = 30;
  NotifyTimeUnit = 0;
  NotifyActions = naMsgAndSound | naExecProg | naShutdown | naShowGraph;
  NotifySound = Folder.File("missing.wav");
  // cmd fills in %NOTIFY% from the environment it was started with. The redirection creates the
  // file before echo writes to it, so the wait below also asks for a size above zero.
  ExecProg = "cmd.exe /c echo %NOTIFY%>\"" + Out + "\"";
  ShutdownType = 3;
  TMainTrafnixForm* Main = StartMain();

  // An amount is the difference of two readings, so the condition can only be met from the second
  // tick on.
  Main->Tick().TimerTimer();  // the first reading
  Main->Tick().TimerTimer();  // 1000 bytes received
  const auto Messages = TimedMessages();
  ASSERT_EQ(Messages.size(), 2u);  // the notice and the shutdown countdown
  // The order of the two forms is not relied on: the countdown is the one with a visible Cancel
  // button.
  TTimedMessageForm* Countdown = Messages[0]->ButtonCancel.Visible() ? Messages[0] : Messages[1];
  EXPECT_TRUE(Countdown->LabelInfo.Text().rfind("Your computer will be shut down as per your instruction: Within", 0) == 0)
      << Countdown->LabelInfo.Text();
  // The shutdown action is used up: its bit is gone from the setting by the time the countdown
  // shows.
  EXPECT_EQ(NotifyActions & naShutdown, 0);
  EXPECT_TRUE(Main->GraphForm()->Visible());
  EXPECT_TRUE(Main->GraphForm()->ShownByNotification());
  // Nothing reaches the power control until OK is pressed; ShutdownType 3 then gives paRestart.
  EXPECT_TRUE(Power.Actions.empty());
  Countdown->ButtonOk.Click();
  EXPECT_EQ(Power.Actions, std::vector<TPowerAction>{paRestart});

  // The program started with the message in its environment.
  ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(Out) && std::filesystem::file_size(Out) > 0; }, 15000));
  std::ifstream In(Out);
  std::string Line;
  std::getline(In, Line);
  // The 30 seconds show as 0 minutes, and 1000 / 1024 bytes as 0.98 KB. rfind at position 0 tests
  // for a prefix.
  EXPECT_TRUE(Line.rfind("Within the last 0 minutes there was received more than 1 bytes of data: received 0.98 KB, sent 500 bytes", 0) == 0)
      << Line;

  // A period that ends without the condition takes the graph away again.
  NotifyCondition = 3;  // sent more than 1 GB
  NotifyConditionAmountUnit = 2;
  // The time unit is still 0, seconds, so the 1100 ms sleep after Reset outlasts the new period.
  NotifyTimeMin = 1;
  Main->Notifier().Reset();
  Sleep(1100);
  Main->Tick().TimerTimer();
  EXPECT_FALSE(Main->GraphForm()->Visible());
  Main->ShutdownAndExit();
}

// After an hour of standby, "less than 1 MB in 10 minutes" holds for the hour asleep; no window
// may span it, nor a change of the clock.
TEST_F(MainFormNotifyWin32, ResumeAndAClockChangeStartTheWindowAfresh) {
  TFakeClock Clock{TLocalTime{2024, 6, 15, 10, 0, 0}};
  TScopedClock UseClock{Clock};
  EnableNotifications = true;
  NotifyCondition = 0;
  NotifyConditionAmount = 1;
  NotifyConditionAmountUnit = 1;
  NotifyTimeMin = 10;
  NotifyTimeUnit = 1;
  NotifyActions = naMsgAndSound;
  TMainTrafnixForm* Main = StartMain();
  Main->Tick().TimerTimer();
  Main->Tick().TimerTimer();
  SendMessageW(Main->Handle(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
  Clock.Set(TLocalTime{2024, 6, 15, 11, 0, 2});
  Clock.Advance(3602000);
  SendMessageW(Main->Handle(), WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
  for (int I = 0; I < 3; ++I) {
    Clock.Advance(1000);
    Main->Tick().TimerTimer();
  }
  // (An earlier test's messages may still be waiting to be freed.)
  for (TTimedMessageForm* M : TimedMessages()) EXPECT_EQ(M->LabelInfo.Text().find("received less"), std::string::npos);
  EXPECT_EQ(Main->Notifier().Window().ElapsedSeconds(), 3);

  Clock.Set(TLocalTime{2024, 6, 15, 13, 0, 0});
  SendMessageW(Main->Handle(), WM_TIMECHANGE, 0, 0);
  EXPECT_EQ(Main->Notifier().Window().ElapsedSeconds(), 0);
  EXPECT_EQ(Main->Notifier().Window().SumIn, 0u);
  Main->ShutdownAndExit();
}

TEST_F(MainFormNotifyWin32, TheFirstTickStartsDueReportsAndRecordsTheirRun) {
  TTempFolder Folder;
  TAutoReportItem R;
  R.ID = NewGuid();
  R.Period = 0;
  R.Output = 1;
  R.Format = 0;
  // The year replaces %yyyy%, so in 2026 the file name starts with "daily-2026", which the prefix
  // check below accepts.
  R.Target = Folder.File("daily-%yyyy%.htm");
  AutoReportList = {R};
  TMainTrafnixForm* Main = StartMain();
  // Taken before the tick, so that a run across midnight still falls between this day and the one
  // read at the end.
  const auto Before = DayNumberOf(GetAdjustedNow());
  Main->Tick().TimerTimer();
  ASSERT_TRUE(PumpUntil([] { return CopySetting(AutoReportList)[0].LastRun != 0; }, 15000));
  // The day of the run: today, or tomorrow when midnight came in between.
  const auto LastRun = CopySetting(AutoReportList)[0].LastRun;
  EXPECT_GE(LastRun, Before);
  EXPECT_LE(LastRun, DayNumberOf(GetAdjustedNow()));
  bool Written = false;
  for (const auto& E : std::filesystem::directory_iterator(Folder.Path()))
    Written = Written || E.path().filename().string().rfind("daily-20", 0) == 0;
  EXPECT_TRUE(Written);
  Main->ShutdownAndExit();
}

}  // namespace
