/*
 * Feeds a traffic notifier made-up byte counts on a fake clock and compares the calls it makes on
 * its actions with an expected list. Samples go through NotifySample, which adds them to a window
 * and, when the stored condition is met, calls back into the recorder. The condition, the period
 * and the chosen actions are global settings, so the fixture resets them around each test. Window
 * tests store them with Setup, which also restarts the window, and then move time forward with
 * Feed or At.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Exceptions.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "platform/FakeClock.h"
#include "platform/Locale.h"
#include "shell/TrafficNotifier.h"

namespace {

// Records what the notifier asks for, in order.
struct TRecordingActions : INotifyActions {
  std::vector<std::string> Calls;
  std::vector<std::string> Files{"C:\\alert.wav"};
  bool MessageOpen = false, FullScreen = false;
  std::string LastText, LaunchedNotify, MailSubject;
  std::vector<std::string> MailBody;

  bool FileExists(const std::string& F) override { return std::find(Files.begin(), Files.end(), F) != Files.end(); }
  void PlaySoundFile(const std::string& F) override { Calls.push_back("sound " + F); }
  bool IsTimedMessageOpen() override { return MessageOpen; }
  void ShowTimedMessage(int32_t Seconds, const std::string& Text, bool WithAction) override {
    Calls.push_back("message " + std::to_string(Seconds) + (WithAction ? " shutdown" : ""));
    LastText = Text;
    // Stays true until a test clears it: no timer closes the message here, so a second firing in
    // the same test finds a message open.
    MessageOpen = true;
  }
  void LaunchProgram(const std::string& Program, const std::string& Params, const std::string& Notify) override {
    Calls.push_back("run " + Program + " | " + Params);
    LaunchedNotify = Notify;
  }
  void HangUpDialup() override { Calls.push_back("hang up"); }
  bool IsFullScreenAppActive() override { return FullScreen; }
  void ShowGraphFromNotification() override { Calls.push_back("show graph"); }
  void HideGraphFromNotification() override { Calls.push_back("hide graph"); }
  void SendMailInBackground(std::vector<std::string> Body, std::string Subject) override {
    Calls.push_back("mail");
    MailBody = std::move(Body);
    MailSubject = std::move(Subject);
  }
};

class TrafficNotifierTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetSettingsToDefaults();
    SetClock(&Clock);
    SetLocale(&Fixed);
    At(0);
  }
  void TearDown() override {
    // The globals must let go of Clock and Fixed, which are destroyed with the fixture right after
    // this.
    SetClock(nullptr);
    SetLocale(nullptr);
    ResetSettingsToDefaults();
  }
  // The clock Seconds after 10:00:00, the tick count as many seconds after its start; time only
  // moves on.
  void At(int Seconds) {
    // 3725 gives 11:02:05; the hour is not wrapped, so Seconds must stay below 50400, which would
    // be 24:00:00.
    Clock.Set(TLocalTime{2024, 6, 15, 10 + Seconds / 3600, Seconds / 60 % 60, Seconds % 60, 0});
    // Advances by the difference: from tick 120000, At(150) adds 30000 ms. The subtraction is
    // unsigned, so a Seconds earlier than the current tick would wrap to a huge step.
    Clock.Advance(uint64_t(Seconds) * 1000 - Clock.TickCount());
  }
  // One sample a second from second First to Last, each of In and Out bytes.
  void Feed(int First, int Last, uint32_t In, uint32_t Out = 0) {
    for (int S = First; S <= Last; ++S) {
      At(S);
      Notifier.NotifySample(In, Out);
    }
  }
  void Setup(uint8_t Condition, uint32_t Amount, uint8_t AmountUnit, uint32_t Period, uint8_t PeriodUnit,
             uint8_t Actions) {
    NotifyCondition = Condition;
    NotifyConditionAmount = Amount;
    NotifyConditionAmountUnit = AmountUnit;
    NotifyTimeMin = Period;
    NotifyTimeUnit = PeriodUnit;
    NotifyActions = Actions;
    Notifier.Reset();
  }

  TFakeClock Clock;
  TFixedLocale Fixed;
  TRecordingActions Actions;
  TTrafficNotifier Notifier{Actions};
};

// Units 0 to 2 step by 1024 when VolumeMult is 0 and by 1000 when it is 1, while unit 3 counts
// plain bytes under both. 32000 units of 10^9 bytes need 64 bits, so an amount multiplied in 32
// bits would fail here.
TEST_F(TrafficNotifierTest, ThresholdAndPeriodFollowTheirUnits) {
  struct Case {
    uint8_t Unit, Mult;
    uint32_t Amount;
    uint64_t Bytes;
  } Cases[] = {{0, 0, 5, 5 * 1024ull},          {1, 0, 1, 1024ull * 1024},          {2, 0, 2, 2ull << 30},
               {0, 1, 5, 5000},                 {2, 1, 32000, 32000ull * 1000000000}, {3, 0, 1000, 1000},
               {3, 1, 1000, 1000}};
  for (const auto& C : Cases) {
    NotifyConditionAmountUnit = C.Unit;
    VolumeMult = C.Mult;
    NotifyConditionAmount = C.Amount;
    EXPECT_EQ(GetNotifyThreshold(), C.Bytes) << int(C.Unit) << " " << int(C.Mult);
  }
  NotifyTimeMin = 90;
  // Seconds, minutes and hours: 90 * 60 = 5400 and 90 * 3600 = 324000.
  const uint64_t Seconds[] = {90, 5400, 324000};
  for (uint8_t U = 0; U < 3; ++U) {
    NotifyTimeUnit = U;
    EXPECT_EQ(GetNotifyPeriod(), Seconds[U]);
  }
  NotifyConditionAmountUnit = 4;
  EXPECT_THROW(GetNotifyThreshold(), EAssertionFailed);
  NotifyTimeUnit = 3;
  EXPECT_THROW(GetNotifyPeriod(), EAssertionFailed);
}

TEST_F(TrafficNotifierTest, ConditionsCompareStrictly) {
  // In, Out against 100: below, equal, above.
  struct Case {
    uint64_t In, Out;
    // By index: 0 received less, 1 sent less, 2 received more, 3 sent more, 4 either more, 5
    // either less, 6 both more, 7 both less. The 100/100 row is false throughout, since equality
    // is neither less nor more.
    bool Holds[8];
  } Cases[] = {
      {50, 150, {true, false, false, true, true, true, false, false}},
      {150, 50, {false, true, true, false, true, true, false, false}},
      {100, 100, {false, false, false, false, false, false, false, false}},
      {150, 150, {false, false, true, true, true, false, true, false}},
      {50, 50, {true, true, false, false, false, true, false, true}},
  };
  for (const auto& C : Cases)
    for (uint8_t K = 0; K < 8; ++K)
      EXPECT_EQ(NotifyConditionHolds(K, C.In, C.Out, 100), C.Holds[K]) << C.In << "/" << C.Out << " condition " << int(K);
  EXPECT_THROW(NotifyConditionHolds(8, 0, 0, 100), EAssertionFailed);
}

TEST_F(TrafficNotifierTest, AMoreConditionFiresAsSoonAsItHoldsAndStartsANewWindow) {
  Setup(2, 1, 1, 10, 1, naMsgAndSound);  // received more than 1 MB within 10 minutes
  Feed(1, 120, 1000);                     // two quiet minutes
  EXPECT_TRUE(Actions.Calls.empty());
  At(150);
  // The sum is 120 * 1000 + 1100000 = 1220000 bytes, over 1048576, so it fires at 150 s without
  // waiting for the 600 s to pass. The text shows 1220000 / 1048576 = 1.16.
  Notifier.NotifySample(1100000, 0);  // 1.1 MB in the third minute
  EXPECT_EQ(Actions.Calls, std::vector<std::string>{"message 30"});
  EXPECT_EQ(Notifier.Window().SumIn, 0u);
  EXPECT_EQ(Notifier.Window().ElapsedSeconds(), 0);
  EXPECT_EQ(Actions.LastText,
            "Within the last 10 minutes there was received more than 1.00 MB of data: received 1.16 MB, sent 0 bytes");
}

TEST_F(TrafficNotifierTest, ALessConditionWaitsForTheWholePeriod) {
  Setup(0, 1, 1, 10, 1, naMsgAndSound | naShowGraph);  // received less than 1 MB within 10 minutes
  // The sum is below the amount from the first sample on, but later traffic could still exceed it,
  // so nothing may fire before second 600.
  Feed(1, 599, 800);                                     // about 0.5 MB
  EXPECT_TRUE(Actions.Calls.empty());
  Feed(600, 600, 800);
  EXPECT_EQ(Actions.Calls, (std::vector<std::string>{"message 30", "show graph"}));
  // The next period holds more than the amount: no notification, and the graph goes again.
  Actions.Calls.clear();
  Feed(601, 1200, 2000);
  EXPECT_EQ(Actions.Calls, std::vector<std::string>{"hide graph"});
}

TEST_F(TrafficNotifierTest, TheWindowIsMeasuredOnTheTickCountNotTheClock) {
  Setup(0, 1, 1, 10, 1, naMsgAndSound);  // received less than 1 MB within 10 minutes
  Feed(1, 60, 800);
  // The clock is put an hour forward: a minute of the window has passed, not an hour.
  Clock.Set(TLocalTime{2024, 6, 15, 11, 1, 1, 0});
  Clock.Advance(1000);
  Notifier.NotifySample(800, 0);
  EXPECT_TRUE(Actions.Calls.empty());
  EXPECT_EQ(Notifier.Window().ElapsedSeconds(), 61);
  // Put back two hours, it does not stretch the window either.
  Clock.Set(TLocalTime{2024, 6, 15, 9, 1, 2, 0});
  // 61 s have passed on the ticks, and 539 more make exactly the 600 of the period, though the
  // clock reads earlier than at the start.
  Clock.Advance(539000);
  Notifier.NotifySample(800, 0);
  EXPECT_EQ(Actions.Calls, std::vector<std::string>{"message 30"});
}

TEST_F(TrafficNotifierTest, ActionsRunInTheirOrderWithTheMessage) {
  Setup(4, 1, 3, 30, 0, 63);  // more than 1 byte either way within 30 s, every action
  // The quotes have to come off before the file is looked up, since the recorder knows the path
  // without them.
  NotifySound = "\"C:\\alert.wav\"";
  // Split after the closing quote, not at the first space, which lies inside the path; the program
  // part keeps its quotes.
  ExecProg = "\"C:\\Program Files\\log.exe\" --append notify.log";
  Feed(1, 1, 5, 7);
  // The recorder's MessageOpen is true after "message 30", yet the countdown still appears:
  // whether a message blocks it is decided by the state before the notifier's own message.
  EXPECT_EQ(Actions.Calls,
            (std::vector<std::string>{"sound C:\\alert.wav", "message 30", "run \"C:\\Program Files\\log.exe\" | --append notify.log",
                                      "hang up", "message 60 shutdown", "show graph", "mail"}));
  const std::string Message = "Within the last 0 minutes there was received or sent more than 1 bytes of data: received 5 bytes, sent 7 bytes";
  EXPECT_EQ(Actions.LaunchedNotify, Message);
  EXPECT_EQ(Actions.LastText, "Your computer will be shut down as per your instruction: " + Message);
  EXPECT_EQ(Actions.MailBody, std::vector<std::string>{Message});
  EXPECT_EQ(Actions.MailSubject, "Trafnix Notification");
  // The countdown is offered once.
  EXPECT_EQ(NotifyActions, 63 & ~naShutdown);
}

TEST_F(TrafficNotifierTest, AMessageOnScreenHoldsBackTheSecondMessageAndTheCountdown) {
  Setup(2, 1, 3, 30, 0, naMsgAndSound | naShutdown);
  NotifySound = "C:\\alert.wav";
  Actions.MessageOpen = true;  // a quota warning
  Feed(1, 1, 5);
  EXPECT_EQ(Actions.Calls, std::vector<std::string>{"sound C:\\alert.wav"});
  EXPECT_TRUE(NotifyActions & naShutdown);

  Actions.Calls.clear();
  Actions.MessageOpen = false;
  NotifyActions = naShutdown;
  Actions.FullScreen = true;
  Feed(2, 2, 5);
  EXPECT_EQ(Actions.Calls, std::vector<std::string>{"message 60 shutdown"});
}

TEST_F(TrafficNotifierTest, SoundAndGraphFollowTheirOwnChecks) {
  Setup(2, 1, 3, 30, 0, naMsgAndSound | naShowGraph);
  NotifySound = "C:\\missing.wav";
  HideGraphOnFullScreen = true;
  Actions.FullScreen = true;
  Feed(1, 1, 5);
  // No such sound file, and a full-screen program in front keeps the graph away.
  EXPECT_EQ(Actions.Calls, std::vector<std::string>{"message 30"});
  Actions.Calls.clear();
  Actions.MessageOpen = false;
  HideGraphOnFullScreen = false;
  Feed(2, 2, 5);
  EXPECT_EQ(Actions.Calls, (std::vector<std::string>{"message 30", "show graph"}));
}

TEST_F(TrafficNotifierTest, ANewDialupConnectionRestartsTheWindowOnlyForTheHangUp) {
  Setup(0, 1, 1, 1, 1, naMsgAndSound);
  Feed(1, 30, 10);
  Notifier.OnNewDialupConnection();
  EXPECT_EQ(Notifier.Window().SumIn, 300u);
  NotifyActions = naDropDialup;
  Notifier.OnNewDialupConnection();
  EXPECT_EQ(Notifier.Window().SumIn, 0u);
  // A whole period from here before the hang-up.
  Feed(31, 89, 10);
  EXPECT_TRUE(Actions.Calls.empty());
  // The window restarted at second 30, so its 60 s end at 90; counted from the start of the test
  // they would have ended at 60.
  Feed(90, 90, 10);
  EXPECT_EQ(Actions.Calls, std::vector<std::string>{"hang up"});
}

}  // namespace
