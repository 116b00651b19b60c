#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../common/TempFolder.h"
#include "FakeRas.h"
#include "common/IPAddr.h"
#include "engine/DiskDB.h"
#include "engine/RasLogger.h"
#include "engine/Settings.h"
#include "engine/SharedRoutines.h"
#include "platform/FakeClock.h"

namespace {

class RasLoggerTest : public ::testing::Test {
protected:
  TTempFolder Temp;
  TFakeClock Clock{TLocalTime{2024, 3, 15, 10, 20, 0}};
  TScopedClock UseClock{Clock};
  std::unique_ptr<TDiskDB> DB;
  TFakeRas Ras;
  std::vector<uint32_t> Pinged;        // targets, in order
  std::vector<int> PingPasses;         // the pass of each ping
  bool Answer = true;                  // whether the far end replies
  std::function<bool()> Echo;          // when set, answers the ping instead
  std::vector<uint32_t> Slept;
  int Synchronized = 0;
  int Pass = 0;

  void SetUp() override {
    SetDiskDBWarning([](const std::string& T) { FAIL() << T; });
    DB = TDiskDB::OpenDatabase(Temp.File("usage.db"));
  }
  void TearDown() override {
    DB.reset();
    SetDiskDBWarning(nullptr);
    RedialIfHangs = false;
    RasCheckPingAddress = 0;
    RasCheckPingTimeout = 5;
  }
  std::unique_ptr<TRasLogger> MakeLogger() {
    TRasLogger::THooks H;
    H.Echo = [this](uint32_t Addr, uint32_t Timeout) {
      Pinged.push_back(Addr);
      PingPasses.push_back(Pass);
      EXPECT_EQ(Timeout, static_cast<uint32_t>(RasCheckPingTimeout) * 1000u);
      return Echo ? Echo() : Answer;
    };
    H.Sleep = [this](uint32_t Ms) { Slept.push_back(Ms); };
    H.Synchronize = [this](std::function<void()> P) {
      ++Synchronized;
      P();
    };
    return std::make_unique<TRasLogger>(*DB, Ras, H);
  }
  // N one-second time-outs of the loop, each after a second has passed.
  void Seconds(TRasLogger& L, int N) {
    for (int I = 0; I < N; ++I, ++Pass) {
      Ras.Elapse(1000);
      ASSERT_TRUE(L.Step(rwTimeout));
    }
  }
  // "name:since:duration:in:out" of every session row, in insertion order.
  std::string Sessions() {
    TSQLiteLock G(*DB);
    DB->FetchTable(
        "SELECT COALESCE(group_concat(r, ' '), '') FROM (SELECT CONN_NAME || '|' || SINCE || '|' || DURATION || '|' || "
        "DATA_IN || '|' || DATA_OUT AS r FROM dialup ORDER BY rowid)");
    std::string R = DB->GetResultSet(1);
    DB->CloseTable();
    return R;
  }
};

TEST_F(RasLoggerTest, AConnectionUpAtStartIsTakenOverFromItsCounters) {
  // 90500 ms is cut to 90 whole seconds, and the connect time is the clock less that: 10:20:00
  // becomes 10:18:30.
  Ras.Connect("ISP", 5000, 700, 90500);  // up for 90.5 seconds
  auto L = MakeLogger();
  ASSERT_EQ(L->Items.Count(), 1);
  const TRasItem& I = L->Items.GetItem(0);
  EXPECT_EQ(I.BytesIn, 5000u);
  EXPECT_EQ(I.BytesOut, 700u);
  EXPECT_EQ(I.Duration, 90);
  EXPECT_EQ(DateTimeToText(I.ConnectTime, true), "2024-03-15 10:18:30");
  // Writes the sessions still open and empties the list.
  L->FlushSessions();
  EXPECT_EQ(Sessions(), "ISP|2024-03-15 10:18:30|90|5000|700");
  EXPECT_EQ(L->Items.Count(), 0);
}

TEST_F(RasLoggerTest, ANewConnectionCountsOnlyWhatFollowsItsFirstReading) {
  auto L = MakeLogger();
  int Called = 0;
  L->OnNewConnection = [&](TRasLogger& Sender) {
    EXPECT_EQ(&Sender, L.get());
    ++Called;
  };
  Ras.Connect("ISP", 1000, 200, 3000);
  ASSERT_TRUE(L->Step(rwSignaled));
  EXPECT_EQ(Called, 1);
  // The callback goes through the Synchronize hook, not straight from Step.
  EXPECT_EQ(Synchronized, 1);
  Ras.Count("ISP", 1300, 250);
  Seconds(*L, 1);
  const TRasItem& I = L->Items.GetItem(0);
  // The item holds the connection's whole counter, the 1000 of the first reading included.
  EXPECT_EQ(I.BytesIn, 1300u);
  EXPECT_EQ(I.BytesOut, 250u);
  // 3000 ms at the first reading make 3 seconds, and the one time-out adds the fourth.
  EXPECT_EQ(I.Duration, 4);
  // A second notice for the same entry adds no session.
  ASSERT_TRUE(L->Step(rwSignaled));
  EXPECT_EQ(L->Items.Count(), 1);
  EXPECT_EQ(Called, 1);
}

TEST_F(RasLoggerTest, EndedSessionsAreWrittenWhenTheyDrop) {
  Ras.Connect("A", 10, 1);
  Ras.Connect("B", 20, 2);
  Ras.Connect("C", 30, 3);
  auto L = MakeLogger();
  // The middle one goes first, to show that A and C keep their places and A goes on counting after
  // the removal.
  Ras.Drop("B");
  ASSERT_TRUE(L->Step(rwSignaled));
  EXPECT_EQ(Sessions(), "B|2024-03-15 10:20:00|0|20|2");
  ASSERT_EQ(L->Items.Count(), 2);
  EXPECT_EQ(L->Items.GetItem(0).EntryName, "A");
  Ras.Count("A", 15, 1);
  Seconds(*L, 1);
  EXPECT_EQ(L->Items.GetItem(0).BytesIn, 15u);
  // The last ones go together, in list order.
  Ras.Drop("A");
  Ras.Drop("C");
  ASSERT_TRUE(L->Step(rwSignaled));
  // A and C lived through one time-out and show a duration of 1, while B was dropped before any
  // and shows 0.
  EXPECT_EQ(Sessions(), "B|2024-03-15 10:20:00|0|20|2 A|2024-03-15 10:20:00|1|15|1 C|2024-03-15 10:20:00|1|30|3");
  EXPECT_EQ(L->Items.Count(), 0);
  EXPECT_EQ(DB->LockCount(), 0);
}

// Growth is added to the total and a lower reading adds nothing. Received goes 5000, 100, 150: the
// drop sets the baseline to 100, then 50 is added, which makes 5050. Each direction has its own
// baseline, so sent rises from 800 to 900 in the same second.
TEST_F(RasLoggerTest, ACounterThatGoesDownBecomesTheNewBaseline) {
  Ras.Connect("ISP", 5000, 800);
  auto L = MakeLogger();
  Ras.Count("ISP", 100, 900);  // received reset, sent went on
  Seconds(*L, 1);
  Ras.Count("ISP", 150, 900);
  Seconds(*L, 1);
  const TRasItem& I = L->Items.GetItem(0);
  EXPECT_EQ(I.BytesIn, 5050u);
  EXPECT_EQ(I.BytesOut, 900u);
  EXPECT_EQ(I.Duration, 2);
  // A second whose counters cannot be read is skipped, duration included.
  Ras.Find("ISP")->StatsFail = true;
  Seconds(*L, 1);
  EXPECT_EQ(L->Items.GetItem(0).Duration, 2);
}

// The far end is checked every 15 passes, beginning with the first. Three failures are tolerated
// and the fourth, at pass 45, hangs up.
TEST_F(RasLoggerTest, ASilentFarEndIsHungUpAtTheFourthFailedCheckAndRedialled) {
  RedialIfHangs = true;
  Answer = false;
  Ras.Connect("ISP", 10, 10);
  Ras.OnDial = [](TFakeRas& R, const std::string& Entry) {
    R.Connect(Entry, 0, 0);
    return true;
  };
  auto L = MakeLogger();
  // Runs passes 0 to 44, which hold just three checks.
  Seconds(*L, 45);
  EXPECT_EQ(PingPasses, (std::vector<int>{0, 15, 30}));
  EXPECT_TRUE(Ras.Log().empty());
  Seconds(*L, 1);  // pass 45
  EXPECT_EQ(PingPasses, (std::vector<int>{0, 15, 30, 45}));
  EXPECT_EQ(Ras.Log(), (std::vector<std::string>{"hangup ISP", "dial ISP"}));
  EXPECT_EQ(Slept, std::vector<uint32_t>{5000});
  // The 46 steps, the one that hangs up included, are all in the duration of the ended session.
  EXPECT_EQ(Sessions(), "ISP|2024-03-15 10:20:00|46|10|10");
  // The redialled connection is already listed after the same step, as a new item with no failures
  // and no time.
  ASSERT_EQ(L->Items.Count(), 1);
  EXPECT_EQ(L->Items.GetItem(0).PingFailures, 0);
  EXPECT_EQ(L->Items.GetItem(0).Duration, 0);
}

TEST_F(RasLoggerTest, OneReplyResetsTheFailures) {
  RedialIfHangs = true;
  Ras.Connect("ISP");
  auto L = MakeLogger();
  Answer = false;
  Seconds(*L, 45);
  Answer = true;
  Seconds(*L, 1);
  Answer = false;
  Seconds(*L, 45);
  // Passes 0, 15 and 30 fail, 45 gets a reply, and 60, 75 and 90 fail. Without the reset the count
  // would have reached four at pass 60 and hung up.
  EXPECT_EQ(L->Items.GetItem(0).PingFailures, 3);
  EXPECT_TRUE(Ras.Log().empty());
}

TEST_F(RasLoggerTest, AFailedHangUpDialsNothing) {
  RedialIfHangs = true;
  Answer = false;
  Ras.HangUpFails = true;
  Ras.Connect("ISP");
  auto L = MakeLogger();
  Seconds(*L, 46);
  EXPECT_EQ(Ras.Log(), std::vector<std::string>{"hangup ISP"});
  // The sleep belongs to the redial, so a hang-up that fails does not reach it. The session stays
  // in the list.
  EXPECT_TRUE(Slept.empty());
  EXPECT_EQ(L->Items.Count(), 1);
}

TEST_F(RasLoggerTest, WithoutRedialNothingIsPinged) {
  Answer = false;
  Ras.Connect("ISP");
  auto L = MakeLogger();
  // Sixty passes would hold four checks if redialling were on.
  Seconds(*L, 60);
  EXPECT_TRUE(Pinged.empty());
}

TEST_F(RasLoggerTest, TheCheckPingsTheServerOrTheChosenAddress) {
  RedialIfHangs = true;
  struct TCase {
    std::optional<std::string> Server;
    uint32_t Setting;
    const char* Expected;  // nullptr: no ping
  } Cases[] = {
      {std::string("10.1.2.3"), 0, "10.1.2.3"},
      {std::string(""), 0, "127.0.0.1"},
      {std::string("not an address"), 0, "127.0.0.1"},
      {std::string("10.1.2.3"), StrToIPv4("192.0.2.7"), "192.0.2.7"},
      {std::nullopt, StrToIPv4("192.0.2.7"), nullptr},  // no projection: skipped
  };
  for (const auto& C : Cases) {
    Ras.Connections.clear();
    Ras.Connect("ISP").Server = C.Server;
    RasCheckPingAddress = C.Setting;
    // Differs from the usual 5, so the check in the Echo hook shows that the timeout is read from
    // the setting.
    RasCheckPingTimeout = 7;
    Pinged.clear();
    // A new logger for each case starts its passes afresh, so the check falls in the very first
    // step.
    auto L = MakeLogger();
    Seconds(*L, 1);
    if (!C.Expected) {
      EXPECT_TRUE(Pinged.empty());
      continue;
    }
    ASSERT_EQ(Pinged.size(), 1u);
    EXPECT_EQ(IPv4ToStr(Pinged[0]), C.Expected) << C.Expected;
  }
}

TEST_F(RasLoggerTest, TheThreadFollowsNoticesAndWritesOpenSessionsWhenStopped) {
  Ras.Connect("ISP", 100, 10);
  auto L = MakeLogger();
  // Atomic because the callback runs on the logger's thread while the test reads the value.
  std::atomic<int> Called{0};
  L->OnNewConnection = [&](TRasLogger&) { ++Called; };
  L->Start();
  Ras.Connect("VPN", 5, 5);  // signals the logger's event
  for (int I = 0; I < 500 && Called == 0; ++I) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Called, 1);
  L->Stop();
  EXPECT_TRUE(L->FatalMessage().empty()) << L->FatalMessage();
  const std::string S = Sessions();
  // Only the name and start time are compared, as the duration depends on how long the real thread
  // ran.
  EXPECT_NE(S.find("ISP|2024-03-15 10:20:00|"), std::string::npos) << S;
  EXPECT_NE(S.find("VPN|2024-03-15 10:20:00|"), std::string::npos) << S;
  L->Stop();  // again: nothing more
  EXPECT_EQ(Sessions(), S);
}

TEST_F(RasLoggerTest, ADatabaseErrorEndsTheThreadAndReleasesTheLock) {
  Ras.Connect("ISP");
  auto L = MakeLogger();
  {
    TSQLiteLock G(*DB);
    // Without the table the write of the open session must fail.
    DB->ExecSQL("DROP TABLE dialup");
  }
  EXPECT_THROW(L->FlushSessions(), Exception);
  EXPECT_EQ(DB->LockCount(), 0);
  L->Start();
  L->Stop();
  // FlushSessions throws to its caller, but on the thread the error ends up in FatalMessage. Both
  // ways must leave the database unlocked.
  EXPECT_FALSE(L->FatalMessage().empty());
  EXPECT_EQ(DB->LockCount(), 0);
}

TEST_F(RasLoggerTest, AFailedWaitLeavesTheLoop) {
  auto L = MakeLogger();
  EXPECT_FALSE(L->Step(rwFailed));
  L->Terminate();
  // After Terminate even a good signal ends the loop.
  EXPECT_FALSE(L->Step(rwSignaled));
}

TEST_F(RasLoggerTest, CreationNeedsTheFunctionsAndTheNotice) {
  // Takes away one function at a time, each from a fresh fake, so every one of the four is shown
  // to be required by itself.
  for (bool TRasBindings::*Missing : {&TRasBindings::ConnectionNotification, &TRasBindings::EnumConnections,
                                      &TRasBindings::GetConnectionStatistics, &TRasBindings::GetProjectionInfo}) {
    TFakeRas R;
    R.Bound.*Missing = false;
    EXPECT_THROW(std::make_unique<TRasLogger>(*DB, R), EAssertionFailed);
  }
  // All functions are bound here, but the notice cannot be registered. That raises an EOSError,
  // not an assertion.
  Ras.RefuseWatch = true;
  EXPECT_THROW(MakeLogger(), EOSError);
}

// A pass lasts longer while the hang check waits for its ping: the session's duration is the time
// the connection was up, not the number of passes.
TEST_F(RasLoggerTest, DurationsMeasureTimeNotPasses) {
  RedialIfHangs = true;
  RasCheckPingTimeout = 5;
  Ras.Connect("ISP", 0, 0, 2000);
  auto L = MakeLogger();
  Echo = [this] {
    Ras.Elapse(5000);  // no reply: the whole time-out
    return true;
  };
  Seconds(*L, 16);  // pings at passes 0 and 15, each after that pass's reading
  EXPECT_EQ(L->Items.GetItem(0).Duration, 2 + 16 + 5);
  // Seconds whose counters cannot be read are made up at the next reading (the second ping's too).
  Ras.Find("ISP")->StatsFail = true;
  Seconds(*L, 3);
  Ras.Find("ISP")->StatsFail = false;
  Seconds(*L, 1);
  EXPECT_EQ(L->Items.GetItem(0).Duration, 2 + 16 + 10 + 4);
}

// Sessions are connections: a link that dropped and came back under the same entry between two
// notices is a new session, and two links of one entry are two.
TEST_F(RasLoggerTest, SessionsAreMatchedByConnection) {
  Ras.Connect("ISP", 100, 10);
  auto L = MakeLogger();
  Seconds(*L, 3);
  Ras.Drop("ISP");
  Ras.Connect("ISP", 5, 1);
  ASSERT_TRUE(L->Step(rwSignaled));
  EXPECT_EQ(Sessions(), "ISP|2024-03-15 10:20:00|3|100|10");
  ASSERT_EQ(L->Items.Count(), 1);
  EXPECT_EQ(L->Items.GetItem(0).Duration, 0);
  EXPECT_EQ(L->Items.GetItem(0).BytesIn, 5u);

  Ras.Connect("ISP", 7, 7);
  ASSERT_TRUE(L->Step(rwSignaled));
  EXPECT_EQ(L->Items.Count(), 2);
}

// An enumeration that fails says nothing about the connections: no session ends, and the next
// pass asks again.
TEST_F(RasLoggerTest, AFailedEnumerationEndsNoSession) {
  Ras.Connect("A", 10, 1);
  Ras.Connect("B", 20, 2);
  auto L = MakeLogger();
  Ras.Drop("B");
  Ras.EnumFailure = 632;
  ASSERT_TRUE(L->Step(rwSignaled));
  EXPECT_EQ(Sessions(), "");
  EXPECT_EQ(L->Items.Count(), 2);
  Ras.EnumFailure = 0;
  Seconds(*L, 1);
  EXPECT_EQ(Sessions(), "B|2024-03-15 10:20:00|0|20|2");
  ASSERT_EQ(L->Items.Count(), 1);
  EXPECT_EQ(L->Items.GetItem(0).Duration, 1);
}

TEST_F(RasLoggerTest, ConnectionListsLongerThanTheUsualRoomAreKept) {
  for (int I = 0; I < 18; ++I) Ras.Connect("E" + std::to_string(I));
  TRasItemList List;
  TRasLogger::GetConnections(List, Ras);
  ASSERT_EQ(List.Count(), 18);
  EXPECT_EQ(List.GetItem(17).EntryName, "E17");
  Ras.EnumFailure = 632;
  TRasLogger::GetConnections(List, Ras);
  // A failed listing clears the list, so the 18 items read before do not linger.
  EXPECT_EQ(List.Count(), 0);
  EXPECT_FALSE(IsDialupConnected(Ras));
}

TEST(RasItemList, ContainsEntryIsExact) {
  TRasItemList L;
  L.Add().EntryName = "My ISP";
  EXPECT_TRUE(L.ContainsEntry("My ISP"));
  EXPECT_FALSE(L.ContainsEntry("my isp"));
  EXPECT_FALSE(L.ContainsEntry("My"));
}

TEST(Dialup, HangUpDialupMatchesTheEntryExactlyOrTakesAll) {
  TFakeRas Ras;
  Ras.Connect("ISP");
  // Differs from the first only in case, and must survive the hang-up of ISP.
  Ras.Connect("isp");
  Ras.Connect("VPN");
  EXPECT_TRUE(IsDialupConnected(Ras));
  HangUpDialup("ISP", Ras);
  EXPECT_EQ(Ras.Log(), std::vector<std::string>{"hangup ISP"});
  HangUpDialup("", Ras);
  EXPECT_EQ(Ras.Log(), (std::vector<std::string>{"hangup ISP", "hangup isp", "hangup VPN"}));
  EXPECT_FALSE(IsDialupConnected(Ras));
}

TEST(Phonebook, EntriesComeInTheSystemsOrderHoweverMany) {
  TFakeRas Ras;
  std::vector<std::string> Names{"stale"};
  EXPECT_FALSE(GetPhonebookEntries(Names, Ras));
  // The list is emptied even when the call returns false.
  EXPECT_TRUE(Names.empty());
  // Runs from Entry 8 down to Entry 1, so a result sorted by name would not match.
  for (int I = 8; I > 0; --I) Ras.Entries.push_back("Entry " + std::to_string(I));
  ASSERT_TRUE(GetPhonebookEntries(Names, Ras));
  EXPECT_EQ(Names, Ras.Entries);
}

TEST(Phonebook, HelpersNeedAllThreeFunctions) {
  for (bool TRasBindings::*Missing : {&TRasBindings::EnumEntries, &TRasBindings::DialDlg, &TRasBindings::EntryDlg}) {
    TFakeRas Ras;
    Ras.Entries = {"ISP"};
    // The dialog would report success, so a false from DialEntry can come only from the missing
    // function.
    Ras.OnDial = [](TFakeRas&, const std::string&) { return true; };
    Ras.Bound.*Missing = false;
    std::vector<std::string> Names;
    EXPECT_FALSE(GetPhonebookEntries(Names, Ras));
    EXPECT_FALSE(ShowEntryProperties("ISP", Ras));
    EXPECT_FALSE(DialEntry("ISP", Ras));
    EXPECT_TRUE(Ras.Log().empty());
  }
  TFakeRas Ras;
  EXPECT_TRUE(ShowEntryProperties("ISP", Ras));
  // The dialog does open, as the log shows. The result tells whether a connection was made.
  EXPECT_FALSE(DialEntry("ISP", Ras));  // the dialog did not connect
  EXPECT_EQ(Ras.Log(), (std::vector<std::string>{"entry dialog ISP", "dial ISP"}));
}

}  // namespace
