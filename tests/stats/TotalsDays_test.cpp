#include <gtest/gtest.h>

#include "UsageDBTest.h"
#include "common/DateTime.h"
#include "engine/DiskDB.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "engine/SharedRoutines.h"
#include "platform/Locale.h"
#include "stats/TotalsDays.h"

namespace {

// alice's and o'brien's rows around today, and a LAN peer's; the hour map is changed per test.
class TotalsDaysTest : public UsageDBTest {
protected:
  // The base opens the database that the rows need. Friday's rows add up to 3000 received, 300
  // sent and 10 dial-up seconds, and Friday - 1 holds 500 of alice and 7 of o'brien. Friday - 2
  // has no row, so the loaded list has a gap there.
  void SetUp() override {
    UsageDBTest::SetUp();
    DB->SetRowUser("alice");
    Row("alice", Friday, 9, 1000, 100, 10);
    Row("alice", Friday, 10, 2000, 200);
    Row("alice", Friday - 1, 22, 500, 50, 5);
    Row("o'brien", Friday - 1, 9, 7, 3);
    Row("alice", Friday - 3, 9, 40, 4);
    // A peer's row lives in its own table; its 9000 bytes are large enough to show at once if they
    // are counted by mistake.
    Exec("INSERT INTO peer_usage (COMP_NAME, USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) "
         "VALUES ('PC2', 'bob', 45366, 9, 9000, 900, 0)");
  }
  // Marks the hour of every weekday; P on-peak, N off-peak, I ignored.
  void SetHour(int Hour, char Status) {
    Exec("UPDATE hour SET STATUS = '" + std::string(1, Status) + "' WHERE HOUR_DAY = " + std::to_string(Hour));
  }
  std::vector<TDayRecord> Load(const TDaysQuery& Q) {
    std::vector<TDayRecord> Days;
    LoadDays(*DB, Q, Friday, Days);
    return Days;
  }
};

}  // namespace

TEST_F(TotalsDaysTest, DaysOfTheDatabaseWithTodaysPendingTraffic) {
  SetHour(9, 'P');
  SetHour(10, 'P');
  SetHour(22, 'N');
  AddTraffic(11, 1, 2, true);  // 10:20, on-peak
  const std::vector<TDayRecord> Days = Load({});
  ASSERT_EQ(Days.size(), 3u);
  EXPECT_EQ(Days[0].Day, Friday);  // newest first
  // 1000 + 2000 stored and 11 pending. Sent is 100 + 200 + 1 and dial-up 10 + 2 in the same way.
  EXPECT_EQ(Days[0].Received, 3011u);
  EXPECT_EQ(Days[0].Sent, 301u);
  EXPECT_EQ(Days[0].DialupSeconds, 12);
  EXPECT_EQ(Days[1].Day, Friday - 1);
  EXPECT_EQ(Days[1].Received, 507u);  // both users
  EXPECT_EQ(Days[2].Day, Friday - 3);

  TDaysQuery Ascending;
  Ascending.Descending = false;
  EXPECT_EQ(Load(Ascending).back().Day, Friday);

  // A user's own rows; a name with a quote is a plain value. The pending traffic is the local
  // user's and counts for any name.
  TDaysQuery User;
  User.UserFilterOn = true;
  User.UserName = "o'brien";
  const std::vector<TDayRecord> Obrien = Load(User);
  ASSERT_EQ(Obrien.size(), 1u);
  // His only row is yesterday's. The pending 11 bytes belong to today and do not turn up here.
  EXPECT_EQ(Obrien[0].Received, 7u);

  // Off-peak hours only; the LAN peers' rows with SyncInstances.
  TDaysQuery Off;
  Off.HoursShown = 2;
  const std::vector<TDayRecord> OffDays = Load(Off);
  ASSERT_EQ(OffDays.size(), 1u);
  // Only alice's row at 22:00 is left. Friday's stored hours are on-peak, and so is the hour of
  // the pending traffic, so today has no entry at all.
  EXPECT_EQ(OffDays[0].Received, 500u);
  TDaysQuery Peers;
  Peers.SyncInstances = true;
  // 3011 as above and the peer's 9000.
  EXPECT_EQ(Load(Peers)[0].Received, 12011u);
}

// The unsaved traffic joins today's row only when the current hour is in the report's hours.
TEST_F(TotalsDaysTest, PendingTrafficFollowsTheHoursFilter) {
  SetHour(9, 'P');
  AddTraffic(11, 1, 0, true);
  const struct {
    char Now;  // the status of 10:00
    uint8_t HoursShown;
    uint64_t Today;  // received; 9:00 on-peak holds 1000, 10:00 holds 2000
  } Cases[] = {
      {'P', 0, 3011}, {'N', 0, 3011}, {'I', 0, 1000},  // an ignored hour's stored bytes count nowhere
      {'P', 1, 3011}, {'N', 1, 1000}, {'N', 2, 2011}, {'P', 2, 0},
  };
  for (const auto& C : Cases) {
    // Only the status of 10:00 changes from case to case; the stored rows and the pending 11 bytes
    // stay. With {'N', 2} today is 2000 + 11, with {'N', 1} it is the 1000 of 9:00 alone.
    SetHour(10, C.Now);
    TDaysQuery Q;
    Q.HoursShown = C.HoursShown;
    const std::vector<TDayRecord> Days = Load(Q);
    // Days are newest first, so today can only be the first entry. It is missing when no hour of
    // today passes the filter, as with {'P', 2}, and then counts as 0.
    const uint64_t Got = !Days.empty() && Days[0].Day == Friday ? Days[0].Received : 0;
    EXPECT_EQ(Got, C.Today) << C.Now << " " << int(C.HoursShown);
  }
  // Before today's first write there is no row to add it to.
  Exec("DELETE FROM usage WHERE DAY = 45366");
  // The last case left 10:00 on-peak, so the pending traffic is held back by the missing row and
  // not by the filter.
  EXPECT_EQ(Load({})[0].Day, Friday - 1);
}

TEST_F(TotalsDaysTest, DisplayFormIsAdjustedAndSwapped) {
  UsageAdjustment = 2.0;
  SwapInOut = true;
  const std::vector<TDayRecord> Days = Load({});
  // The stored 300 sent are doubled and shown as received; the 3000 received become 6000 sent.
  EXPECT_EQ(Days[0].Received, 600u);
  EXPECT_EQ(Days[0].Sent, 6000u);
}

TEST_F(TotalsDaysTest, ErrorOfTheQueryReleasesTheLock) {
  Exec("DROP VIEW usage_with_status; DROP TABLE usage_day_sum");
  std::vector<TDayRecord> Days{{1, 1, 1, 1}};
  EXPECT_THROW(LoadDays(*DB, {}, Friday, Days), ESQLiteException);
  EXPECT_TRUE(Days.empty());
  EXPECT_EQ(DB->LockCount(), 0);
}

namespace {

class TotalsPeriodsTest : public ::testing::Test {
protected:
  TFixedLocale German{[] {
    TLocaleFormats F;
    F.ShortDateFormat = "dd.MM.yyyy";
    return F;
  }()};
  void SetUp() override {
    ResetSettingsToDefaults();
    SetLocale(&German);
  }
  void TearDown() override {
    SetLocale(nullptr);
    ResetSettingsToDefaults();
  }
  const TLocaleFormats& F() { return *Locale().Formats(); }
  // With the default volume of 1, the Received of a period is the number of days in it.
  static TDayRecord DayOf(int Y, int M, int D, uint64_t In = 1) { return {EncodeDate(Y, M, D), In, 0, 0}; }
};

}  // namespace

TEST_F(TotalsPeriodsTest, WeeksSplitAtTheirFirstDay) {
  WeekStartsOn = 1;  // Monday
  // The days come unsorted on purpose. 6 May 2024 is a Monday, so the 6th and the 7th share a week
  // with 10 + 5 bytes, while Sunday the 5th belongs to the week before. The first flag chooses
  // months over weeks, the second puts the newest period first.
  const TReportPeriods Weeks = GroupDays({DayOf(2024, 5, 6, 10), DayOf(2024, 5, 5, 20), DayOf(2024, 5, 7, 5)},
                                         false, true);
  ASSERT_EQ(Weeks.size(), 2u);
  std::string Chart;
  EXPECT_EQ(PeriodCaption(*Weeks[0], false, F(), Chart), "06.05.2024 - 12.05.2024");
  EXPECT_EQ(Chart, "06 May");
  EXPECT_EQ(Weeks[0]->Received, 15u);
  EXPECT_EQ(PeriodCaption(*Weeks[1], false, F(), Chart), "29.04.2024 - 05.05.2024");
  EXPECT_EQ(Weeks[1]->Received, 20u);
  EXPECT_EQ(GroupDays({DayOf(2024, 5, 5), DayOf(2024, 5, 6)}, false, false)[0]->StartDay, EncodeDate(2024, 4, 29));
}

TEST_F(TotalsPeriodsTest, MonthsByTheirStartDay) {
  std::string Chart;
  const TReportPeriods Calendar = GroupDays({DayOf(2024, 1, 31), DayOf(2024, 1, 1), DayOf(2024, 2, 1)}, true, true);
  ASSERT_EQ(Calendar.size(), 2u);
  EXPECT_EQ(PeriodCaption(*Calendar[1], true, F(), Chart), "2024 Jan");
  EXPECT_EQ(Chart, "2024 Jan");
  EXPECT_EQ(Calendar[1]->Received, 2u);

  MonthStartsOn = 31;  // February's period starts on its last day
  // February 2024 has no 31st, so its period starts on the 29th and runs to the day before 31
  // March. 1 March therefore falls into it.
  const TReportPeriods Late = GroupDays({DayOf(2024, 3, 1)}, true, true);
  EXPECT_EQ(PeriodCaption(*Late[0], true, F(), Chart), "29.02.2024 - 30.03.2024");
  EXPECT_EQ(Chart, "29 Feb");
}

// Rows of a file written before dates were checked: each day falls in its own week and month, and a
// day no calendar holds is a period of its own, on every page and in every caption.
TEST_F(TotalsPeriodsTest, AnyStoredDayHasAPeriod) {
  WeekStartsOn = 1;
  const std::vector<TDayRecord> Days = {
      {EncodeDate(2024, 3, 15), 1, 0, 0}, {0, 2, 0, 0},         {-1, 4, 0, 0}, {EncodeDate(1850, 6, 5), 8, 0, 0},
      {INT32_MIN, 16, 0, 0},              {INT32_MAX - 1, 32, 0, 0}};
  for (const uint8_t StartsOn : {1, 31}) {
    MonthStartsOn = StartsOn;
    for (const bool Monthly : {false, true}) {
      SCOPED_TRACE(std::to_string(StartsOn) + (Monthly ? " months" : " weeks"));
      const TReportPeriods P = GroupDays(Days, Monthly, true);
      uint64_t Sum = 0;
      for (const auto& Period : P) {
        Sum += Period->Received;
        std::string Chart;
        EXPECT_FALSE(PeriodCaption(*Period, Monthly, F(), Chart).empty());
      }
      EXPECT_EQ(Sum, 63u);
      // Day 0 and the day before it share the week (and month) of 30 December 1899, never today's.
      ASSERT_EQ(P.size(), 5u);
      EXPECT_EQ(P[0]->StartDay, INT32_MAX - 1);
      EXPECT_LE(P[2]->StartDay, -1);
      EXPECT_GE(P[2]->EndDay, 0);
      EXPECT_EQ(P[2]->Received, 6u);
    }
  }
  for (const TDayRecord& D : Days) EXPECT_FALSE(DayCaption(D.Day, F()).empty());
}

TEST_F(TotalsPeriodsTest, CustomRangeAndMonthMenu) {
  const std::vector<TDayRecord> Days = {DayOf(2024, 3, 3), DayOf(2024, 3, 2), DayOf(2024, 3, 1), DayOf(2024, 2, 28)};
  const int32_t From = EncodeDate(2024, 3, 1), To = EncodeDate(2024, 3, 2);
  // Both ends belong to the range, and they may be given in either order.
  ASSERT_EQ(DaysInRange(Days, From, To).size(), 2u);
  EXPECT_EQ(DaysInRange(Days, To, From).size(), 2u);
  EXPECT_EQ(DaysInRange(Days, To, From)[0].Day, To);  // the order of Days stays

  // Today is the 31st, a day that February lacks; stepping back by months must still list February
  // once.
  const std::vector<TCustomMonthItem> Items = CustomMonthItems(EncodeDate(2024, 3, 31), F());
  ASSERT_EQ(Items.size(), 12u);
  EXPECT_EQ(Items[0].Caption, "2024 March");
  EXPECT_EQ(Items[1].Caption, "2024 February");
  EXPECT_EQ(Items[3].Caption, "2023 December");
  EXPECT_EQ(Items[11].Caption, "2023 April");

  const struct {
    int StartsOn;
    int32_t From, To;
  } Cases[] = {
      {1, EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)},
      {15, EncodeDate(2024, 2, 15), EncodeDate(2024, 3, 14)},
      {31, EncodeDate(2024, 2, 29), EncodeDate(2024, 3, 30)},
  };
  for (const auto& C : Cases) {
    MonthStartsOn = static_cast<uint8_t>(C.StartsOn);
    int32_t F0 = 0, T0 = 0;
    CustomMonthRange(Items[1].Day, F0, T0);
    EXPECT_EQ(F0, C.From) << C.StartsOn;
    EXPECT_EQ(T0, C.To) << C.StartsOn;
  }
}
