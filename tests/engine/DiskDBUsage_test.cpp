/*
 * Runs the usage accounting of TDiskDB against a real database file in a temporary folder, with a
 * fake clock deciding which day and hour traffic belongs to. AddTraffic collects bytes in memory,
 * the flush methods move them into rows of the usage table, and the sum methods add the rows to
 * what is still pending. Tests check the table through Rows() and the sums through the public
 * getters. The fixture holds the database lock during a test body, so tests that hand work to
 * another thread must release it first. Settings such as SyncInstances are globals shared by all
 * tests and have to be put back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "../common/TempFolder.h"
#include "UsageFixture.h"
#include "engine/DiskDB.h"
#include "engine/Settings.h"
#include "engine/SharedRoutines.h"
#include "engine/UnitFormat.h"
#include "platform/Locale.h"
#include "platform/FakeClock.h"

namespace {

// 2024-03-15 is a Friday; its day number is 45366.
constexpr int32_t Friday = 45366;

// Starts at 10:20 on the Friday, so traffic lands in hour 10 until a test moves the clock with
// At(). UseClock refers to Clock and must stay declared after it.
class DiskDBUsageTest : public ::testing::Test {
protected:
  TTempFolder Temp;
  TFakeClock Clock{TLocalTime{2024, 3, 15, 10, 20, 0}};
  TScopedClock UseClock{Clock};
  std::unique_ptr<TDiskDB> DB;

  void SetUp() override {
    // Any warning from the database layer fails the running test, so even a problem that raises
    // nothing is noticed.
    SetDiskDBWarning([](const std::string& T) { FAIL() << T; });
    DB = TDiskDB::OpenDatabase(Temp.File("usage.db"));
    DB->Lock();
    DB->SetRowUser("alice");
  }
  // The lock is released before the database object goes, and the database goes before Temp is
  // destroyed. The globals are reset because they would otherwise change the sums of the next
  // test.
  void TearDown() override {
    DB->Unlock();
    DB.reset();
    SetDiskDBWarning(nullptr);
    TZOffSetMins = 0;
    UsageAdjustment = 1.0;
    SwapInOut = SyncInstances = LoggedUserUsageOnly = false;
  }
  void At(int Day, int Hour, int Minute = 0, int Second = 0) { Clock.Set(TLocalTime{2024, 3, Day, Hour, Minute, Second}); }
  // "user:day:hour:in:out:dialup" of every row, in order.
  std::string Rows() {
    // The inner SELECT sorts the rows before group_concat joins them. An empty table gives NULL,
    // which the tests read as an empty string.
    DB->FetchTable(
        "SELECT group_concat(r, ' ') FROM (SELECT USER_NAME || ':' || DAY || ':' || HOUR || ':' || DATA_IN || ':' "
        "|| DATA_OUT || ':' || DIALUP_DURATION AS r FROM usage ORDER BY USER_NAME, DAY, HOUR)");
    std::string R = DB->GetResultSet(1);
    DB->CloseTable();
    return R;
  }
  // Changes one cell of the peak-hour map. DayOfWeek minus 1 is the WEEK_DAY value: 5 for the
  // Friday, the same number that StatusFiltersAndIgnoredHours deletes by hand.
  void SetStatus(int32_t Day, int Hour, char Status) {
    DB->ExecSQL("UPDATE hour SET STATUS = '" + std::string(1, Status) + "' WHERE WEEK_DAY = " +
                std::to_string(DayOfWeek(Day) - 1) + " AND HOUR_DAY = " + std::to_string(Hour));
  }
};

}  // namespace

TEST_F(DiskDBUsageTest, PendingBytesLandInTheHourTheyWereCounted) {
  DB->AddTraffic(100, 10, 0, true);
  // The clock passes into hour 11 with hour 10 still unflushed, so the pending totals have to be
  // kept per hour rather than dated at the flush.
  At(15, 11, 5);
  DB->AddTraffic(7, 3, 2, true);
  EXPECT_EQ(DB->PendingIn(), 107u);
  DB->FlushUsage();  // one flush, after the hour changed
  EXPECT_EQ(Rows(), "alice:45366:10:100:10:0 alice:45366:11:7:3:2");
  EXPECT_EQ(DB->PendingIn(), 0u);
  // Session counters are independent of flushing: they keep 107 here and later reach 107 + 1 + 5 =
  // 113, including the bytes that never become a row.
  EXPECT_EQ(DB->SessionIn, 107u);

  DB->AddTraffic(1, 1, 0, true);
  DB->FlushUsage();  // a second flush in the same hour adds to the row
  EXPECT_EQ(Rows(), "alice:45366:10:100:10:0 alice:45366:11:8:4:2");

  DB->AddTraffic(5, 5, 0, false);  // session only
  DB->FlushUsage();
  EXPECT_EQ(Rows(), "alice:45366:10:100:10:0 alice:45366:11:8:4:2");
  EXPECT_EQ(DB->SessionIn, 113u);
}

TEST_F(DiskDBUsageTest, FlushWithNothingPendingWritesNothing) {
  DB->FlushUsage();
  // Traffic of zero bytes and zero seconds must not create an empty row for the hour.
  DB->AddTraffic(0, 0, 0, true);
  DB->FlushUsage();
  EXPECT_EQ(Rows(), "");
  EXPECT_FALSE(DB->InTransaction());
}

TEST_F(DiskDBUsageTest, RowUserChangeAndDayChangeKeepBytesApart) {
  DB->AddTraffic(10, 0, 0, true);
  // Bytes already counted stay with alice. The new name applies to traffic added from here on,
  // even within the same hour.
  DB->SetRowUser("Router");
  DB->AddTraffic(20, 0, 0, true);
  At(15, 23, 59, 59);
  DB->AddTraffic(30, 0, 0, true);
  At(16, 0, 0, 0);
  DB->AddTraffic(40, 0, 0, true);
  DB->FlushUsage();
  // SQLite compares text by byte value by default, so the capital R of Router sorts before alice.
  EXPECT_EQ(Rows(), "Router:45366:10:20:0:0 Router:45366:23:30:0:0 Router:45367:0:40:0:0 alice:45366:10:10:0:0");
}

TEST_F(DiskDBUsageTest, AdjustedClockDatesTheRows) {
  // The offset is added to the clock when traffic is counted: 10:20 plus 60 minutes falls in hour
  // 11, while 10:20 minus 11 hours is 23:20 on the day before, 45365. Changing it afterwards does
  // not move bytes already pending.
  TZOffSetMins = 60;
  DB->AddTraffic(5, 6, 0, true);
  TZOffSetMins = -11 * 60;
  DB->AddTraffic(1, 1, 0, true);
  DB->FlushUsage();
  EXPECT_EQ(Rows(), "alice:45365:23:1:1:0 alice:45366:11:5:6:0");
}

// A second connection, as another copy of the program or a database tool would hold one.
class TOtherConnection : public TSQLiteDB {
public:
  explicit TOtherConnection(std::string FileName) : TSQLiteDB(std::move(FileName), false) { Open(); }

protected:
  void AfterOpen() override {}
};

TEST_F(DiskDBUsageTest, BriefFlushKeepsTheTotalsWhileAnotherProcessWrites) {
  DB->AddTraffic(100, 10, 0, true);
  DB->FlushUsage();
  DB->AddTraffic(5, 5, 1, true);
  TOtherConnection Other(DB->FileName());
  Other.ExecSQL("BEGIN IMMEDIATE");  // holds the write lock
  // A busy database makes the brief flush return false instead of raising. It must also leave no
  // transaction open, or the next attempt could not begin one.
  EXPECT_FALSE(DB->TryFlushUsage(50));
  EXPECT_FALSE(DB->InTransaction());
  EXPECT_EQ(DB->PendingIn(), 5u);
  At(15, 11);
  DB->AddTraffic(7, 7, 0, true);
  EXPECT_FALSE(DB->TryFlushUsage(50));
  Other.ExecSQL("COMMIT");
  // Nothing lost: every total in the hour it was counted.
  EXPECT_TRUE(DB->TryFlushUsage(50));
  // Hour 10 holds the 100 flushed at first plus the 5 that waited through two failed attempts. Had
  // a failed attempt left a partial write, the total would be higher.
  EXPECT_EQ(Rows(), "alice:45366:10:105:15:1 alice:45366:11:7:7:0");
  EXPECT_EQ(DB->PendingIn(), 0u);
  // Other failures still raise, with the totals kept.
  DB->AddTraffic(1, 1, 0, true);
  // Hour 11 already has a row for alice, so the next flush has to update it and runs into this
  // trigger. The error is not a busy one, so TryFlushUsage passes it on.
  DB->ExecSQL("CREATE TRIGGER full BEFORE UPDATE ON usage BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  EXPECT_THROW(DB->TryFlushUsage(50), ESQLiteException);
  EXPECT_EQ(DB->PendingIn(), 1u);
}

TEST_F(DiskDBUsageTest, FlushInStepsLeavesTheLockBetweenAttemptsAndLosesNothing) {
  DB->AddTraffic(5, 5, 1, true);
  TOtherConnection Other(DB->FileName());
  Other.ExecSQL("BEGIN IMMEDIATE");
  // FlushUsageInSteps takes the lock itself for each attempt. If this thread kept holding it, the
  // tick thread below could never get in.
  DB->Unlock();
  int Calls = 0;
  DB->FlushUsageInSteps(20, [&] {
    // The tick on another thread gets the lock between two attempts.
    auto Tick = std::make_shared<std::promise<void>>();
    // The promise is shared with the detached thread, so it stays alive even if the wait below
    // gives up and the callback returns first.
    std::future<void> Done = Tick->get_future();
    std::thread([this, Tick] {
      TSQLiteLock L(*DB);
      DB->AddTraffic(1, 0, 0, true);
      Tick->set_value();
    }).detach();
    // The bounded wait turns a lock that is still held during the callback into a test failure
    // instead of a hang.
    ASSERT_EQ(Done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The write lock is released in the third callback, so the fourth attempt succeeds and Calls
    // stays at 3. The three ticks add one byte each to the first 5, which gives the 8 in the row.
    if (++Calls == 3) Other.ExecSQL("COMMIT");
  });
  DB->Lock();
  EXPECT_EQ(Calls, 3);
  EXPECT_EQ(Rows(), "alice:45366:10:8:5:1");
  EXPECT_EQ(DB->PendingIn(), 0u);
  // A database that stays busy: busy raises once the total wait has passed, the totals kept.
  DB->AddTraffic(2, 2, 0, true);
  Other.ExecSQL("BEGIN IMMEDIATE");
  DB->Unlock();
  try {
    DB->FlushUsageInSteps(20, nullptr, 100);
    ADD_FAILURE() << "no error";
  } catch (const ESQLiteException& E) {
    // SQLite keeps the primary result code in the low byte, so the mask also accepts the extended
    // variants of busy.
    EXPECT_EQ(E.ErrorCode() & 0xFF, SQLiteBusy);
  }
  DB->Lock();
  EXPECT_FALSE(DB->InTransaction());
  EXPECT_EQ(DB->PendingIn(), 2u);
  Other.ExecSQL("ROLLBACK");
}

TEST_F(DiskDBUsageTest, FailedFlushKeepsThePendingTotals) {
  DB->AddTraffic(100, 10, 0, true);
  At(15, 11);
  DB->AddTraffic(1, 1, 0, true);
  DB->FlushUsage();
  DB->AddTraffic(5, 5, 0, true);
  At(15, 12);
  DB->AddTraffic(9, 9, 0, true);
  // Hour 12 has no row yet, so the flush must insert one and fails there, although hour 11 could
  // be updated. Both hours have to stay pending: 5 + 9 = 14.
  DB->ExecSQL("CREATE TRIGGER full BEFORE INSERT ON usage BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  EXPECT_THROW(DB->FlushUsage(), ESQLiteException);
  EXPECT_FALSE(DB->InTransaction());
  EXPECT_EQ(DB->PendingIn(), 14u);
  EXPECT_EQ(Rows(), "alice:45366:10:100:10:0 alice:45366:11:1:1:0");  // the update of hour 11 rolled back
  DB->ExecSQL("DROP TRIGGER full");
  DB->FlushUsage();
  // The repeated flush adds the 5 once, making hour 11 hold 1 + 5 = 6. A double count would show
  // 11.
  EXPECT_EQ(Rows(), "alice:45366:10:100:10:0 alice:45366:11:6:6:0 alice:45366:12:9:9:0");
}

TEST_F(DiskDBUsageTest, WritesNeedATransactionAndBindNames) {
  // FlushData and WipeDay do not open a transaction of their own. Calling them outside one is a
  // programming error and raises an assertion.
  EXPECT_THROW(DB->FlushData("x", 1, 1, 1, 1, 0, true), EAssertionFailed);
  EXPECT_THROW(DB->WipeDay(1), EAssertionFailed);
  DB->BeginTrans();
  // The quote in this name, and the whole statement in the one below, must arrive in the table as
  // plain text, which works because names are bound as parameters.
  DB->FlushData("O'Brien", Friday, 3, 1, 2, 0, true);
  DB->FlushData("O'Brien", Friday, 3, 10, 20, 0, true);
  DB->FlushData("x'); DROP TABLE usage; --", Friday, 4, 1, 1, 0, true);
  DB->FlushData("big", Friday, 5, 9007199254740993ull, 1, 0, true);  // beyond a double's precision
  DB->CommitTrans();
  EXPECT_EQ(Rows(),
            "O'Brien:45366:3:11:22:0 big:45366:5:9007199254740993:1:0 x'); DROP TABLE usage; --:45366:4:1:1:0");
  EXPECT_EQ(DB->GetUsage(rkDays, Friday, Friday, "O'Brien").In, 11u);
  // Without Update the row is replaced, not added to.
  DB->BeginTrans();
  DB->FlushData("O'Brien", Friday, 3, 5, 5, 0, false);
  // Wiping a day without rows is no error and must leave the neighbouring Friday untouched.
  DB->WipeDay(Friday + 1);
  DB->CommitTrans();
  EXPECT_EQ(DB->GetUsage(rkDays, Friday, Friday, "O'Brien").In, 5u);
  DB->BeginTrans();
  DB->WipeDay(Friday);
  DB->CommitTrans();
  EXPECT_EQ(Rows(), "");
}

TEST_F(DiskDBUsageTest, SumsCountPendingBytesOnlyWhereTheyBelong) {
  DB->BeginTrans();
  DB->FlushData("alice", Friday - 1, 10, 1000, 100, 0, true);
  DB->FlushData("bob", Friday, 9, 50, 5, 0, true);
  DB->CommitTrans();
  DB->AddTraffic(7, 3, 1, true);

  // Bob's 50 stored bytes plus alice's 7 pending ones, since no user is named.
  EXPECT_EQ(DB->GetUsage(rkDays, Friday, Friday).In, 57u);
  EXPECT_EQ(DB->GetUsage(rkDays, Friday - 1, Friday - 1).In, 1000u);  // a past day: no pending bytes
  EXPECT_EQ(DB->GetUsage(rkDays, Friday, Friday, "bob").In, 50u);      // another user: none either
  EXPECT_EQ(DB->GetUsage(rkDays, Friday, Friday, "alice").In, 7u);
  EXPECT_EQ(DB->GetUsage(rkDays, Friday, Friday - 1).In, 0u);          // from after to: nothing at all
  EXPECT_EQ(DB->GetUsage(rkHours, Friday * 24 + 10, Friday * 24 + 10).In, 7u);
  // Hour ranges count day * 24 + hour with both ends included. Friday * 24 - 14 is hour 10 of
  // Thursday, so the range takes in the 1000 and the 50 but stops one hour before the pending 7.
  EXPECT_EQ(DB->GetUsage(rkHours, Friday * 24 - 14, Friday * 24 + 9).In, 1050u);
  // With this setting and no user named, the sum covers the logged-on user alone, which leaves the
  // 1 byte added under the empty row user.
  LoggedUserUsageOnly = true;
  DB->SetRowUser("");  // the Windows user
  DB->AddTraffic(1, 0, 0, true);
  EXPECT_EQ(DB->GetUsage(rkDays, Friday, Friday).In, 1u);
  LoggedUserUsageOnly = false;

  // The sums read the same before and after the flush.
  const TUsageSum Before = DB->GetWeeklyUsage();
  DB->FlushUsage();
  const TUsageSum After = DB->GetWeeklyUsage();
  EXPECT_EQ(Before.In, After.In);
  EXPECT_EQ(Before.Out, After.Out);
  EXPECT_EQ(Before.DialupSeconds, After.DialupSeconds);
  // Thursday's 1000, bob's 50, alice's 7 and the 1 byte of the Windows user. Pending totals of two
  // users are involved, so both must be counted before the flush.
  EXPECT_EQ(After.In, 1058u);
}

TEST_F(DiskDBUsageTest, StatusFiltersAndIgnoredHours) {
  DB->BeginTrans();
  DB->FlushData("alice", Friday, 8, 1, 0, 0, true);   // off-peak by default
  DB->FlushData("alice", Friday, 9, 10, 0, 0, true);  // on-peak
  DB->CommitTrans();
  DB->AddTraffic(100, 0, 0, true);  // hour 10, on-peak
  EXPECT_EQ(DB->GetCurrentHourStatus(), hsOnPeakHour);
  EXPECT_EQ(DB->GetUsageByStatus(rkDays, Friday, Friday, sfAll).In, 111u);
  EXPECT_EQ(DB->GetUsageByStatus(rkDays, Friday, Friday, sfOnPeak).In, 110u);
  EXPECT_EQ(DB->GetUsageByStatus(rkDays, Friday, Friday, sfOffPeak).In, 1u);
  // The status is looked up when the sum is read, so pending bytes follow the map too: ignoring
  // hour 10 takes the 100 out of 111.
  SetStatus(Friday, 10, 'I');
  EXPECT_EQ(DB->GetCurrentHourStatus(), hsIgnoreHour);
  EXPECT_EQ(DB->GetUsage(rkDays, Friday, Friday).In, 11u);
  SetStatus(Friday, 10, 'N');
  EXPECT_EQ(DB->GetUsageByStatus(rkDays, Friday, Friday, sfOffPeak).In, 101u);
  EXPECT_EQ(DB->GetUsageByStatus(rkDays, Friday, Friday, sfOnPeak).In, 10u);
  // A map that lost the hour's row reads as ignored, like the views, instead of reading past the result.
  DB->ExecSQL("DELETE FROM hour WHERE WEEK_DAY = 5 AND HOUR_DAY = 10");
  EXPECT_EQ(DB->GetCurrentHourStatus(), hsIgnoreHour);
  EXPECT_THROW(DB->GetUsage(7, 0, 1), EAssertionFailed);
}

TEST_F(DiskDBUsageTest, SumsAreAdjustedSwappedAndCanIncludePeers) {
  DB->BeginTrans();
  DB->FlushData("alice", Friday, 9, 1000, 10, 0, true);
  DB->CommitTrans();
  DB->ExecSQL("INSERT INTO peer_usage VALUES ('PC', 'eve', 45366, 9, 5, 5, 0)");
  UsageAdjustment = 2.5;
  SwapInOut = true;
  TUsageSum S = DB->GetDailyUsage();
  // Swapping exchanges the directions and the factor scales them: 10 bytes out become 25 in, and
  // 1000 bytes in become 2500 out.
  EXPECT_EQ(S.In, 25u);
  EXPECT_EQ(S.Out, 2500u);
  SyncInstances = true;
  EXPECT_EQ(DB->GetDailyUsage().Out, 2512u);  // 2512.5 goes to the even neighbour
  EXPECT_EQ(DB->GetDailyUsage("PC\\eve").Out, 12u);
}

TEST_F(DiskDBUsageTest, PeriodWrappersAllTimeAndSession) {
  // Captions use the locale's date format and month names.
  TLocaleFormats F;
  F.ShortDateFormat = "dd.MM.yyyy";
  F.LongMonthNames[2] = "M\xC3\xA4rz";
  F.LongMonthNames[1] = "Februar";
  const TFixedLocale German(F);
  // The locale is a local object, so SetLocale(nullptr) must run before the test returns.
  SetLocale(&German);
  // Month periods now run from the 15th to the 14th, so March 14 still belongs to the period that
  // began on February 15.
  MonthStartsOn = 15;
  WeekStartsOn = 1;
  DB->BeginTrans();
  DB->FlushData("alice", EncodeDate(2024, 3, 14), 1, 1, 0, 0, true);   // previous month period
  DB->FlushData("alice", EncodeDate(2024, 3, 11), 1, 10, 0, 0, true);  // this week's Monday
  DB->FlushData("alice", EncodeDate(2023, 12, 31), 1, 100, 0, 0, true);
  DB->CommitTrans();
  DB->AddTraffic(1000, 0, 0, true);
  EXPECT_EQ(DB->GetDailyUsage().In, 1000u);
  EXPECT_EQ(DB->GetDailyUsage().Caption, "15.03.2024");
  EXPECT_EQ(DB->GetDailyUsageByStatus(sfAll).Caption, "M\xC3\xA4rz 15, 2024");
  EXPECT_EQ(DB->GetWeeklyUsage().In, 1011u);
  EXPECT_EQ(DB->GetWeeklyUsage().Caption, "M\xC3\xA4rz, 11 2024 - M\xC3\xA4rz, 17 2024");
  const TUsageSum M = DB->GetMonthlyUsage();
  EXPECT_EQ(M.In, 1000u);
  EXPECT_EQ(M.StartDay, EncodeDate(2024, 3, 15));
  EXPECT_EQ(M.Caption, "M\xC3\xA4rz 2024");
  // March 1 lies in the period from February 15 to March 14, which holds the 1 and the 10 but not
  // today's pending 1000.
  EXPECT_EQ(DB->GetMonthlyUsage(EncodeDate(2024, 3, 1)).In, 11u);
  EXPECT_EQ(DB->GetMonthlyUsage(EncodeDate(2024, 2, 20)).Caption, "Februar 2024");
  EXPECT_EQ(DB->GetYearlyUsage().In, 1011u);
  EXPECT_EQ(DB->GetYearlyUsage().Caption, "2024");
  int32_t First = 0;
  const TUsageSum All = DB->GetAllTimeUsage(First);
  EXPECT_EQ(All.In, 1111u);
  EXPECT_EQ(First, EncodeDate(2023, 12, 31));
  EXPECT_EQ(All.Caption, "31.12.2023");
  // The window opens 96 hours before Friday's midnight, at Monday 00:00, and so includes Monday's
  // row in hour 1: 10 + 1 + 1000.
  EXPECT_EQ(DB->GetSlidingWindowUsage(Friday * 24 - 24 * 4, Friday * 24 + 10).In, 1011u);
  MonthStartsOn = 1;
  WeekStartsOn = 0;

  At(15, 10, 21, 40);
  int64_t Seconds = 0;
  const TUsageSum Session = DB->GetSessionUsage(Seconds);
  EXPECT_EQ(Session.In, 1000u);
  EXPECT_EQ(Seconds, 100);
  EXPECT_EQ(Session.Caption, FormatDuration(CurrentUnitFormat(), 100));
  DB->ResetSession();
  EXPECT_EQ(DB->GetSessionUsage(Seconds).In, 0u);
  EXPECT_EQ(Seconds, 0);

  // Both steps are needed for an empty result, because the all-time sum also counts pending bytes.
  DB->ClearPending();
  DB->ExecSQL("DELETE FROM usage");
  EXPECT_EQ(DB->GetAllTimeUsage(First).In, 0u);
  EXPECT_EQ(First, Friday);  // no rows: today
  SetLocale(nullptr);
}

TEST_F(DiskDBUsageTest, DialupSessionRows) {
  DB->LogDialupSession({"Mum's modem", EncodeDateTime(2024, 3, 15, 9, 8, 7), 65, 1234, 56});
  DB->FetchTable("SELECT CONN_NAME || '|' || SINCE || '|' || DURATION || '|' || DATA_IN || '|' || DATA_OUT FROM dialup");
  EXPECT_EQ(DB->GetResultSet(1), "Mum's modem|2024-03-15 09:08:07|65|1234|56");
  DB->CloseTable();
}

// Compares the sums with a plain statement over the same rows after each kind of change. Nothing
// is pending in this test, so a difference can come only from how stored rows are summed.
TEST_F(DiskDBUsageTest, SumsEqualThePlainStatementOnGeneratedData) {
  using namespace usagefixture;
  const int32_t First = Friday - 400, Last = Friday + 10;
  Generate(*DB, "alice", 2, First, Last);
  CreatePlainViews(*DB);
  // Covers single days, spans of several days, hour ranges that cross midnight, ranges reaching
  // outside the generated data, and one reversed range that must give nothing.
  const struct {
    uint8_t Kind;
    int32_t From, To;
  } Ranges[] = {
      {rkDays, Friday, Friday},          {rkDays, Friday - 6, Friday},      {rkDays, Friday - 30, Friday - 1},
      {rkDays, First, Last + 5},         {rkDays, First - 1100, First + 3},   {rkDays, Last, First},
      {rkHours, Friday * 24 - 720, Friday * 24 + 10}, {rkHours, Friday * 24 + 5, Friday * 24 + 5},
      {rkHours, First * 24 + 13, (First + 1) * 24 + 2},
  };
  const auto Compare = [&](const char* Stage) {
    SCOPED_TRACE(Stage);
    for (const bool Total : {false, true})
      for (const auto& R : Ranges)
        for (const uint8_t Filter : {sfAll, sfOnPeak, sfOffPeak})
          for (const std::string User : {"", "alice", "PC1\\user1"}) {
            SyncInstances = Total;
            const TPlainSum P = PlainSum(*DB, Total, R.Kind, R.From, R.To, Filter, User);
            const TUsageSum S = DB->GetUsageByStatus(R.Kind, R.From, R.To, Filter, User);
            // A failing assertion prints the plain statement, which identifies the combination
            // among the 162 (2 * 9 * 3 * 3) tried per stage.
            SCOPED_TRACE(PlainSQL(Total, R.Kind, R.From, R.To, Filter, User));
            ASSERT_EQ(S.In, static_cast<uint64_t>(P.In));
            ASSERT_EQ(S.Out, static_cast<uint64_t>(P.Out));
            ASSERT_EQ(S.DialupSeconds, P.Dialup);
            if (Filter == sfAll) {
              ASSERT_EQ(DB->GetUsage(R.Kind, R.From, R.To, User).In, static_cast<uint64_t>(P.In));
            }
          }
    SyncInstances = false;
  };
  Compare("generated");

  // Every kind of write keeps the sums equal to the rows.
  DB->BeginTrans();
  DB->FlushData("alice", Friday, 10, 5, 5, 1, false);  // replaces the row
  DB->FlushData("alice", Friday, 11, 5, 5, 1, true);   // adds to it
  DB->FlushData("carol", Friday - 3, 2, 9, 9, 9, true);
  DB->WipeDay(Friday - 6);
  DB->CommitTrans();
  // Changing DAY moves a row, so the sums must drop it from the old day and add it to the new one.
  // The range starting at First - 1100 reaches the new place, Friday - 1020.
  DB->ExecSQL("UPDATE usage SET DATA_IN = DATA_IN + 7, DAY = DAY - 1000 WHERE DAY = " + std::to_string(Friday - 20));
  DB->ExecSQL("DELETE FROM usage WHERE DAY % 11 = 0");
  // When REPLACE removes an existing row, SQLite runs delete triggers for it only with
  // recursive_triggers on, so the old values could otherwise linger in the sums.
  DB->ExecSQL("INSERT OR REPLACE INTO peer_usage VALUES ('PC1', 'user1', " + std::to_string(Friday) +
              ", 5, 1, 2, 3)");
  DB->ExecSQL("DELETE FROM peer_usage WHERE DAY = " + std::to_string(Friday - 2));
  Compare("written");

  // Work that is undone leaves no trace: a rolled-back transaction and a statement failing halfway.
  DB->BeginTrans();
  DB->ExecSQL("DELETE FROM usage WHERE DAY > " + std::to_string(Friday - 100));
  DB->RollbackTrans();
  // Hours 0 to 11 shift to valid ones, but an hour such as 13 becomes 25 and is refused. Rows
  // inserted before that point must vanish from the sums as well.
  EXPECT_THROW(DB->ExecSQL("INSERT INTO usage (USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) "
                           "SELECT 'dave', DAY, HOUR + 12, 1, 1, 0 FROM usage WHERE USER_NAME = 'alice'"),
               ESQLiteException);
  Compare("undone");

  // A new peak-hour map gives past rows their new status.
  DB->ExecSQL("UPDATE hour SET STATUS = 'I' WHERE HOUR_DAY = 9; UPDATE hour SET STATUS = 'P' WHERE HOUR_DAY = 2");
  Compare("new map");

  // Sums that fell behind the rows (a writer without the triggers) are rebuilt at the next open.
  DB->ExecSQL("DROP TRIGGER usage_sum_insert; INSERT INTO usage VALUES (NULL, 'alice', " + std::to_string(Last + 1) +
              ", 0, 100, 100, 0)");
  DB->Unlock();
  DB = TDiskDB::OpenDatabase(Temp.File("usage.db"));
  DB->Lock();
  CreatePlainViews(*DB);
  Compare("reopened");
}
