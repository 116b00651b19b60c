/*
 * Checks the decisions behind several dialogs without opening a window: the timed OK button, the
 * shutdown choice, quota reminders, the settings password and the chosen file name. What the
 * dialogs act on is replaced by recorders and scripts, so a test reads back which action, save or
 * prompt took place. The power control, the settings saver and the reminder hooks are global: the
 * two recorder classes install themselves on construction and withdraw on destruction, while the
 * hooks and the percentage have to be put back by the test itself.
 */
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "common/DateTime.h"
#include "common/Exceptions.h"
#include "engine/PasswordHash.h"
#include "engine/Settings.h"
#include "ui/FileNames.h"
#include "ui/PasswordPrompts.h"
#include "ui/PowerActions.h"
#include "ui/QuotaReminder.h"
#include "ui/SettingsSaver.h"
#include "ui/TimedMessage.h"

namespace {

// Run notes the action before it refuses, so a test can tell a failed attempt from one that was
// never made.
class TRecordingPower : public IPowerControl {
public:
  TRecordingPower() { SetPowerControl(this); }
  ~TRecordingPower() override { SetPowerControl(nullptr); }
  void Run(TPowerAction Action) override {
    Actions.push_back(Action);
    if (Refuse) throw Exception("refused");
  }
  std::vector<TPowerAction> Actions;
  bool Refuse = false;
};

// Counts the settings saves for one test.
class TSaveCounter {
public:
  // The saver holds a pointer to this object, so the destructor has to clear it before the object
  // is gone.
  TSaveCounter() { SetSettingsSaver([this] { ++Saves; }); }
  ~TSaveCounter() { SetSettingsSaver(nullptr); }
  int Saves = 0;
};

}  // namespace

TEST(TimedCountdown, ShowsTheSecondsAtOnceAndActsOnceAtZero) {
  struct TCase {
    int32_t Seconds;
    int TicksToAct;
    const char* FirstCaption;
  };
  // The first tick shows the full number and each later one takes a second off, so acting takes
  // one tick more than the seconds: 30 needs 31. Zero and negative values act on the first tick.
  const TCase Cases[] = {{30, 31, "&OK (30 s)"}, {1, 2, "&OK (1 s)"}, {0, 1, "&OK (0 s)"}, {-5, 1, "&OK (-5 s)"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Seconds);
    TTimedCountdown Count(C.Seconds);
    int Ticks = 0, Acts = 0, ActedAt = 0;
    std::string First;
    // Three ticks beyond the expected one show that the countdown does not report itself due
    // again.
    for (; Ticks < C.TicksToAct + 3; ++Ticks) {
      const bool Due = Count.Tick();
      if (Ticks == 0) First = Count.OkCaption();
      if (Due) ++Acts, ActedAt = Ticks + 1;
    }
    EXPECT_EQ(First, C.FirstCaption);
    EXPECT_EQ(Acts, 1);
    EXPECT_EQ(ActedAt, C.TicksToAct);
  }
  TTimedCountdown Long(30);
  Long.Tick();
  Long.Tick();
  EXPECT_EQ(Long.OkCaption(), "&OK (29 s)");
}

TEST(ShutdownAction, EachTypeReachesItsActionAndFailuresStaySilent) {
  TRecordingPower Power;
  for (int Type = 0; Type <= 3; ++Type) RunShutdownAction(Type);
  EXPECT_EQ(Power.Actions, (std::vector<TPowerAction>{paPowerOff, paStandBy, paHibernate, paRestart}));
  // The lookup fails an assertion for an unknown type, but RunShutdownAction absorbs it, so 4 and
  // 255 reach no power action and raise nothing.
  EXPECT_THROW(PowerActionOfShutdownType(4), EAssertionFailed);
  Power.Actions.clear();
  RunShutdownAction(4);
  RunShutdownAction(255);
  EXPECT_TRUE(Power.Actions.empty());
  Power.Refuse = true;
  EXPECT_NO_THROW(RunShutdownAction(0));
  // One entry proves that the action was tried and its exception swallowed, not that it was
  // skipped.
  EXPECT_EQ(Power.Actions.size(), 1u);
}

TEST(QuotaReminder, OffersTheMultiplesOfFiveAboveTheCurrentPercentage) {
  using V = std::vector<int>;
  // The current percentage itself is not offered, so 80 starts at 85, as 82 does. From 95 on 100
  // remains, even for usage beyond the quota, so the list is not empty.
  EXPECT_EQ(ReminderPercentages(80), (V{85, 90, 95, 100}));
  EXPECT_EQ(ReminderPercentages(82), (V{85, 90, 95, 100}));
  EXPECT_EQ(ReminderPercentages(90), (V{95, 100}));
  EXPECT_EQ(ReminderPercentages(95), (V{100}));
  EXPECT_EQ(ReminderPercentages(100), (V{100}));
  EXPECT_EQ(ReminderPercentages(250), (V{100}));
  EXPECT_EQ(ReminderPercentages(1).size(), 20u);
  EXPECT_EQ(ReminderPercentages(1).front(), 5);
  EXPECT_EQ(PercentText(85), "85%");
  EXPECT_EQ(RemindDelayTexts().size(), 5u);
  EXPECT_EQ(RemindDelayTexts().back(), "Never in this period");
}

TEST(QuotaReminder, StoredTypeChoosesTheRadioAndAnUnknownOneFails) {
  EXPECT_FALSE(RemindsByUsage(0));
  EXPECT_TRUE(RemindsByUsage(1));
  EXPECT_THROW(RemindsByUsage(2), EAssertionFailed);
}

TEST(QuotaReminder, ByTimeSetsTheNextWarningAndByUsageTheThreshold) {
  const TDateTime Now = EncodeDateTime(2024, 1, 20, 10, 30, 0);
  const int LastDay = EncodeDate(2024, 1, 31);
  struct TCase {
    TRemindDelay Delay;
    TDateTime Expected;
  };
  // Times count in days, so an hour is 1.0 / 24. The last choice ignores the current time and
  // waits until the last millisecond of the period's last day.
  const TCase Cases[] = {{rdOneHour, Now + 1.0 / 24},
                         {rdOneDay, Now + 1},
                         {rdThreeDays, Now + 3},
                         {rdAWeek, Now + 7},
                         {rdNeverInThisPeriod, EncodeDateTime(2024, 1, 31, 23, 59, 59, 999)}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(int(C.Delay));
    const TQuotaReminder R = QuotaReminderChoice(false, C.Delay, 95, Now, LastDay);
    EXPECT_NEAR(R.NextNotify, C.Expected, 1e-9);
    EXPECT_EQ(R.ReminderType, 0);
  }
  // By usage the delay plays no part: a week is passed, yet the next notification stays at Now and
  // the threshold carries the choice.
  const TQuotaReminder U = QuotaReminderChoice(true, rdAWeek, 95, Now, LastDay);
  EXPECT_EQ(U.NextNotify, Now);
  EXPECT_EQ(U.ReminderType, 1);
  EXPECT_EQ(U.OverusePercentage, 95);
}

TEST(QuotaReminder, TheChoiceReachesTheQuotaModelAndIsSaved) {
  // The threshold is a global setting that this test changes, so its value is kept here and put
  // back at the end.
  const uint16_t Kept = QuotaOverusePercentage;
  TSaveCounter Saver;
  std::optional<std::pair<TDateTime, int>> Stored;
  // The third hook writes to a local by reference, so the hooks must be cleared before the test
  // returns.
  SetQuotaReminderHooks({[] { return 1; }, [] { return 45000; },
                         [&](TDateTime Next, uint8_t Type) { Stored = std::make_pair(Next, int(Type)); }});
  EXPECT_EQ(StoredReminderType(), 1);
  EXPECT_EQ(CurrentQuotaPeriodLastDay(), 45000);
  QuotaOverusePercentage = 80;
  ApplyQuotaReminder(QuotaReminderChoice(false, rdOneDay, 90, 45000.5, 45000));
  ASSERT_TRUE(Stored);
  // 45000.5 is noon of day 45000, and one day later is 45001.5.
  EXPECT_DOUBLE_EQ(Stored->first, 45001.5);
  EXPECT_EQ(Stored->second, 0);
  EXPECT_EQ(QuotaOverusePercentage, 80);  // a reminder by time keeps the threshold
  ApplyQuotaReminder(QuotaReminderChoice(true, rdOneDay, 90, 45000.5, 45000));
  EXPECT_EQ(Stored->second, 1);
  EXPECT_EQ(QuotaOverusePercentage, 90);
  // Each of the two choices saves once, whether or not it changed the threshold.
  EXPECT_EQ(Saver.Saves, 2);
  SetQuotaReminderHooks({});
  // Without a hook the stored type falls back to 0, the reminder by time.
  EXPECT_EQ(StoredReminderType(), 0);
  QuotaOverusePercentage = Kept;
}

namespace {

// Answers the password prompts from a script; nullopt is Cancel.
class TScriptedPrompts : public IPasswordPrompts {
public:
  explicit TScriptedPrompts(std::deque<std::optional<std::string>> Answers) : FAnswers(std::move(Answers)) {}
  bool InputPassword(const std::string& Prompt, std::string& Password) override {
    Prompts.push_back(Prompt);
    // A prompt beyond the script fails the test but is then answered like Cancel, so the code
    // under test can still finish.
    if (FAnswers.empty()) ADD_FAILURE() << "unexpected prompt " << Prompt;
    if (FAnswers.empty() || !FAnswers.front()) {
      if (!FAnswers.empty()) FAnswers.pop_front();
      return false;
    }
    Password = *FAnswers.front();
    FAnswers.pop_front();
    return true;
  }
  void ShowMessage(const std::string& Text, TMsgDlgType Type) override { Messages.emplace_back(Text, Type); }
  std::vector<std::string> Prompts;
  std::vector<std::pair<std::string, TMsgDlgType>> Messages;

private:
  std::deque<std::optional<std::string>> FAnswers;
};

constexpr int FastIterations = 1000;

}  // namespace

TEST(SettingsPassword, CheckAsksOnlyWhenOneIsSetAndAbortsSilentlyOrWithAWarning) {
  TSaveCounter Saver;
  std::string None;
  // The empty script makes any prompt a failure: with no password stored the check has to pass
  // without asking.
  TScriptedPrompts Nothing({});
  CheckPassword(Nothing, None);
  EXPECT_TRUE(Nothing.Prompts.empty());

  std::string Stored = HashSettingsPassword("secret", FastIterations);
  const std::string Kept = Stored;
  // Cancel and a wrong password both end in EAbort; the difference is that the wrong one shows a
  // warning first.
  TScriptedPrompts Cancelled({std::nullopt});
  EXPECT_THROW(CheckPassword(Cancelled, Stored), EAbort);
  EXPECT_EQ(Cancelled.Prompts, std::vector<std::string>{"Please enter the password"});
  EXPECT_TRUE(Cancelled.Messages.empty());

  // It differs from the stored password in the case of one letter.
  TScriptedPrompts Wrong({"Secret"});
  EXPECT_THROW(CheckPassword(Wrong, Stored), EAbort);
  ASSERT_EQ(Wrong.Messages.size(), 1u);
  EXPECT_EQ(Wrong.Messages[0].first, "The password is incorrect");
  EXPECT_EQ(Wrong.Messages[0].second, mtWarning);

  TScriptedPrompts Right({"secret"});
  EXPECT_NO_THROW(CheckPassword(Right, Stored));
  EXPECT_EQ(Stored, Kept);  // a hash stays as it is
  EXPECT_EQ(Saver.Saves, 0);
}

TEST(SettingsPassword, AnOldClearValueIsAcceptedOnceThenKeptOnlyAsAHash) {
  TSaveCounter Saver;
  std::string Stored = "letmein";
  TScriptedPrompts Right({"letmein"});
  // Stored is passed by reference: after a match with the clear text the check replaces it with a
  // hash and saves the settings.
  CheckPassword(Right, Stored);
  EXPECT_TRUE(IsPasswordHash(Stored));
  EXPECT_EQ(Stored.find("letmein"), std::string::npos);
  EXPECT_TRUE(CheckSettingsPassword(Stored, "letmein"));
  EXPECT_EQ(Saver.Saves, 1);
  // The hash itself typed in is no password.
  const std::string Hash = Stored;
  // Once a hash is stored, the input is checked as a password against it and not compared as text,
  // so a copied hash does not open the settings.
  TScriptedPrompts HashTyped({Hash});
  EXPECT_THROW(CheckPassword(HashTyped, Stored), EAbort);
}

TEST(SettingsPassword, SetAsksTwiceAndChangesOnlyOnAMatch) {
  struct TCase {
    const char* Name;
    std::deque<std::optional<std::string>> Answers;
    bool Changed;
    const char* Message;  // nullptr: none
  };
  const std::string Before = "old-clear";
  // Two empty answers count as a change, because they remove the password. The other unchanged
  // cases must leave the old value intact, and only a mismatch explains itself with a message.
  const TCase Cases[] = {
      {"first cancelled", {std::nullopt}, false, nullptr},
      {"confirmation cancelled", {"new", std::nullopt}, false, nullptr},
      {"different", {"new", "New"}, false, "The passwords do not match!"},
      {"both empty", {"", ""}, true, nullptr},
      {"new one", {"new", "new"}, true,
       "You have password-protected the application. This password will be required to access the settings, "
       "reset usage data and quit the application."},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::string Stored = Before;
    TScriptedPrompts P(C.Answers);
    EXPECT_EQ(SetPassword(P, Stored), C.Changed);
    EXPECT_EQ(P.Prompts.front(), "Enter a password to set");
    // When the first prompt is cancelled there is no second one to look at.
    if (P.Prompts.size() > 1) {
      EXPECT_EQ(P.Prompts[1], "Confirm the password");
    }
    if (C.Message) {
      ASSERT_EQ(P.Messages.size(), 1u);
      EXPECT_EQ(P.Messages[0].first, C.Message);
    } else {
      EXPECT_TRUE(P.Messages.empty());
    }
    if (!C.Changed) {
      EXPECT_EQ(Stored, Before);
    }
  }
  std::string Cleared = HashSettingsPassword("x", FastIterations);
  TScriptedPrompts Empty({"", ""});
  // The stored value becomes an empty string and not the hash of one, so a later check does not
  // ask.
  SetPassword(Empty, Cleared);
  EXPECT_EQ(Cleared, "");
  std::string Set;
  TScriptedPrompts New({"new", "new"});
  SetPassword(New, Set);
  EXPECT_TRUE(IsPasswordHash(Set));
  EXPECT_TRUE(CheckSettingsPassword(Set, "new"));
  EXPECT_FALSE(CheckSettingsPassword(Set, "New"));
}

TEST(FileChooserText, QuotesANameWithABlankOnlyWhenAsked) {
  EXPECT_EQ(ChosenFileNameText(R"(C:\Program Files\app.exe)", true), R"("C:\Program Files\app.exe")");
  EXPECT_EQ(ChosenFileNameText(R"(C:\Program Files\app.exe)", false), R"(C:\Program Files\app.exe)");
  EXPECT_EQ(ChosenFileNameText(R"(C:\Tools\app.exe)", true), R"(C:\Tools\app.exe)");
  // Quotes inside the name are doubled when the whole is quoted.
  EXPECT_EQ(ChosenFileNameText(R"(C:\My "x" dir\a.exe)", true), R"("C:\My ""x"" dir\a.exe")");
}
