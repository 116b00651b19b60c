/*
 * Drives ProcessQuotaOveruse with a recording host in place of the real quota test, window and
 * mail. A run goes through the switch, the next allowed moment, the quota test and the check for
 * an open message, and only then shows the reminder and perhaps mails it. The inputs are global
 * settings, which the fixture resets before and after each test. The last two tests cover the text
 * helpers and the background mail thread on their own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>

#include "common/DateTime.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "platform/FakeClock.h"
#include "stats/Quota.h"
#include "stats/QuotaOveruse.h"

namespace {

// A host that records what the sequence asked of it; the quota test answers with a set percentage.
class TRecordingHost : public IQuotaOveruseHost {
public:
  int UsedPercent = 90;
  bool MessageOpen = false;
  int Tests = 0;
  // Stays at -1 until a quota test is made, a value no real threshold takes here.
  int AskedThreshold = -1;
  std::vector<std::string> Shown;
  std::vector<std::pair<std::vector<std::string>, std::string>> Mails;

  // The text is filled in on both outcomes, and reaching the threshold exactly counts as overuse:
  // 80 against 80 is true, 79 is false.
  bool CheckOveruse(int Threshold, std::string& PercentText) override {
    ++Tests;
    AskedThreshold = Threshold;
    PercentText = std::to_string(UsedPercent) + "%";
    return UsedPercent >= Threshold;
  }
  bool IsTimedMessageOpen() override { return MessageOpen; }
  void ShowReminder(const std::string& Text) override { Shown.push_back(Text); }
  void SendMail(const std::vector<std::string>& Body, const std::string& Subject) override {
    Mails.emplace_back(Body, Subject);
  }
};

const std::string Warning80 = "Your quota has been used by 80%. Please choose 'Quota' from the popup menu for details.";

class QuotaOveruseTest : public ::testing::Test {
public:
  TFakeClock Clock{TLocalTime{2024, 3, 15, 10, 30, 0}};
  // Built from Clock, so it must be declared after it; members are destroyed in reverse order,
  // which ends its use before the clock goes.
  TScopedClock UseClock{Clock};
  TRecordingHost Host;

  void SetUp() override {
    ResetSettingsToDefaults();
    QuotaSetup = TQuotaSetup{};
    EnableQuotaOveruseMessage = true;
    QuotaOverusePercentage = 80;
    // Moments are counted in days, so this is one hour ago and the waiting time is over.
    QuotaSetup.QuotaNextNotify = Now() - 1.0 / 24;
    Host.UsedPercent = 80;
  }
  void TearDown() override {
    ResetSettingsToDefaults();
    QuotaSetup = TQuotaSetup{};
    // The sender is global and would otherwise stay set for the tests that follow.
    SetQuotaMailSender(nullptr);
  }
};

}  // namespace

TEST_F(QuotaOveruseTest, WarnsWithTheThresholdAndThePercentText) {
  EXPECT_TRUE(ProcessQuotaOveruse(Host));
  EXPECT_EQ(Host.AskedThreshold, 80);
  ASSERT_EQ(Host.Shown.size(), 1u);
  EXPECT_EQ(Host.Shown[0], Warning80);
  EXPECT_TRUE(Host.Mails.empty());  // mail not asked for
}

// Each condition alone keeps the warning away; the later steps are not reached.
TEST_F(QuotaOveruseTest, EachConditionStopsTheSequence) {
  struct TCase {
    const char* Name;
    std::function<void(QuotaOveruseTest&)> Arrange;
    int Tests;  // quota tests made
  };
  // The first three cases stop before the quota test, hence 0 tests; the last two stop after it. A
  // next moment equal to now still holds the warning back, so it has to lie strictly in the past.
  // 1.0 / 86400 is one second.
  const TCase Cases[] = {
      {"switched off", [](QuotaOveruseTest&) { EnableQuotaOveruseMessage = false; }, 0},
      {"put off until now", [](QuotaOveruseTest&) { QuotaSetup.QuotaNextNotify = Now(); }, 0},
      {"put off until later", [](QuotaOveruseTest&) { QuotaSetup.QuotaNextNotify = Now() + 1.0 / 86400; }, 0},
      {"below the threshold", [](QuotaOveruseTest& T) { T.Host.UsedPercent = 79; }, 1},
      {"another message open", [](QuotaOveruseTest& T) { T.Host.MessageOpen = true; }, 1},
  };
  for (const auto& C : Cases) {
    // The cases change globals, so the starting state is set up again for each one.
    SetUp();
    Host = TRecordingHost{};
    Host.UsedPercent = 80;
    // Mail is fully configured here, so an empty Mails shows that the sequence stopped and not
    // that mail was switched off.
    NotifySendEmail = true;
    EmailServer = "127.0.0.1";
    EmailRecipient = "me@example.test";
    C.Arrange(*this);
    EXPECT_FALSE(ProcessQuotaOveruse(Host)) << C.Name;
    EXPECT_EQ(Host.Tests, C.Tests) << C.Name;
    EXPECT_TRUE(Host.Shown.empty()) << C.Name;
    EXPECT_TRUE(Host.Mails.empty()) << C.Name;
  }
}

// Once the other message has closed, the next run shows the warning.
TEST_F(QuotaOveruseTest, WaitsForAnOpenMessageToClose) {
  Host.MessageOpen = true;
  EXPECT_FALSE(ProcessQuotaOveruse(Host));
  Host.MessageOpen = false;
  EXPECT_TRUE(ProcessQuotaOveruse(Host));
}

TEST_F(QuotaOveruseTest, MailsTheSameTextOnlyWithServerAndRecipient) {
  NotifySendEmail = true;
  struct TCase {
    const char* Server;
    const char* Recipient;
    bool Mailed;
  } const Cases[] = {{"127.0.0.1", "me@example.test", true}, {"127.0.0.1", "", false}, {"", "me@example.test", false}};
  for (const auto& C : Cases) {
    // A new host gives each case its own counts. The clock stands still and each run still warns,
    // so showing the reminder does not by itself put off the next one.
    Host = TRecordingHost{};
    Host.UsedPercent = 80;
    EmailServer = C.Server;
    EmailRecipient = C.Recipient;
    EXPECT_TRUE(ProcessQuotaOveruse(Host)) << C.Server << "|" << C.Recipient;  // the window regardless
    // An assertion rather than an expectation, since Mails[0] is read below.
    ASSERT_EQ(Host.Mails.size(), C.Mailed ? 1u : 0u) << C.Server << "|" << C.Recipient;
    if (!C.Mailed) continue;
    EXPECT_EQ(Host.Mails[0].first, std::vector<std::string>{Warning80});
    // The subject is the warning up to its first full stop, without the stop.
    EXPECT_EQ(Host.Mails[0].second, "Your quota has been used by 80%");
  }
}

// A reminder by usage stores now as the next moment, and the test at the raised threshold may run
// again a minute later.
TEST_F(QuotaOveruseTest, AReminderByUsageAllowsTheNextRunAgainstTheRaisedThreshold) {
  QuotaSetup.QuotaNextNotify = Now();
  QuotaOverusePercentage = 90;
  // One minute on, the stored moment lies in the past and the quota test runs again. Usage is
  // still 80, below the raised 90.
  Clock.Set(TLocalTime{2024, 3, 15, 10, 31, 0});
  EXPECT_FALSE(ProcessQuotaOveruse(Host));
  EXPECT_EQ(Host.AskedThreshold, 90);
  Host.UsedPercent = 90;
  EXPECT_TRUE(ProcessQuotaOveruse(Host));
}

TEST(QuotaOveruseTexts, SubjectAndLines) {
  EXPECT_EQ(QuotaMailSubject("No full stop here"), "");
  EXPECT_EQ(QuotaMailSubject(".Leading"), "");
  EXPECT_EQ(QuotaMailSubject("Used 50% on-peak / 85% off-peak. More. Text"), "Used 50% on-peak / 85% off-peak");
  EXPECT_EQ(SplitTextLines("one"), std::vector<std::string>{"one"});
  EXPECT_EQ(SplitTextLines(""), std::vector<std::string>{""});
  // A carriage return with a line feed counts as one break, so no empty line appears between a and
  // b.
  EXPECT_EQ(SplitTextLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // An empty line in the middle is kept, while a break at the very end adds no line.
  EXPECT_EQ(SplitTextLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
}

TEST(QuotaMailThread, RunsTheSenderOffTheCallersThreadAndDropsItsFailure) {
  std::promise<std::thread::id> Ran;
  auto Done = Ran.get_future();
  SetQuotaMailSender([&Ran](const std::vector<std::string>& Body, const std::string& Subject) {
    EXPECT_EQ(Body, std::vector<std::string>{"line"});
    EXPECT_EQ(Subject, "subject");
    // The value is set before the throw, so the waiting test is released although the sender
    // fails.
    Ran.set_value(std::this_thread::get_id());
    // An exception leaving a thread's function would end the whole process, so reaching the end of
    // this test shows that it was caught.
    throw std::runtime_error("no connection");
  });
  SendQuotaMailInBackground({"line"}, "subject");
  // The time limit keeps a sender that does not run from hanging the test, and the assertion keeps
  // get() below from blocking.
  ASSERT_EQ(Done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(Done.get() != std::this_thread::get_id());
  SetQuotaMailSender(nullptr);
  SendQuotaMailInBackground({"line"}, "subject");  // no sender: nothing to run
}
