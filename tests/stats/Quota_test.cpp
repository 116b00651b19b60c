/*
 * Checks TQuotaSetup from its allowance and the usage read back from a real SQLite file to the
 * overuse decision, the texts and the stored form. Tests write usage with Row, which commits it in
 * a transaction, and read it back through Used, which calls GetUsed for the period chosen in Q.
 * Week start, month start, kilo base and time offset are global settings, set by single tests and
 * reset around each one. The database stays locked by the fixture throughout, so the lock count
 * outside a call is 1. The last test goes through the settings code and the global QuotaSetup
 * instead of Q.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "../common/TempFolder.h"
#include "common/DateTime.h"
#include "common/Exceptions.h"
#include "common/SQLiteDB.h"
#include "engine/ConfigStore.h"
#include "engine/DiskDB.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "platform/FakeClock.h"
#include "platform/Locale.h"
#include "platform/Screen.h"
#include "stats/Quota.h"

namespace {

// 2024-03-15 is a Friday.
const int32_t Today15 = EncodeDate(2024, 3, 15);

// A quota world: the clock at Friday 2024-03-15 10:30, the default (US) locale, a fresh usage
// database in which every hour is on-peak, and the quota and every setting at their defaults.
class QuotaTest : public ::testing::Test {
protected:
  TTempFolder Temp;
  TFakeClock Clock{TLocalTime{2024, 3, 15, 10, 30, 0}};
  TScopedClock UseClock{Clock};
  TFixedLocale Fixed;
  TScreenInfo Screen{1920, 1080, {{0, 0, 1920, 1080}}};
  std::unique_ptr<TDiskDB> DB;
  TQuotaSetup Q;

  void SetUp() override {
    SetLocale(&Fixed);
    SetScreenInfo(&Screen);
    ResetSettingsToDefaults();
    // A warning raised by the database fails the test instead of passing unnoticed.
    SetDiskDBWarning([](const std::string& T) { FAIL() << T; });
    DB = TDiskDB::OpenDatabase(Temp.File("usage.db"));
    DB->Lock();  // held by every test, as the GUI thread holds it around its reads
    DB->ExecSQL("UPDATE hour SET STATUS = 'P'");
  }
  void TearDown() override {
    // The lock belongs to the database object, so it is given back before that object is
    // destroyed.
    DB->Unlock();
    DB.reset();
    SetDiskDBWarning(nullptr);
    ResetSettingsToDefaults();
    // Q goes away with the fixture, but this global is changed by the settings test and has to be
    // cleared by hand.
    QuotaSetup = TQuotaSetup{};
    SetScreenInfo(nullptr);
    SetLocale(nullptr);
  }
  void Row(int32_t Day, int Hour, uint64_t In, uint64_t Out, uint32_t Dialup = 0) {
    DB->BeginTrans();
    DB->FlushData("alice", Day, Hour, In, Out, Dialup, true);
    DB->CommitTrans();
  }
  // Hours From to To of every weekday become off-peak.
  void OffPeak(int From, int To) {
    // BETWEEN includes both ends: 0 to 7 covers the hours from 00:00 to 07:59.
    DB->ExecSQL("UPDATE hour SET STATUS = 'N' WHERE HOUR_DAY BETWEEN " + std::to_string(From) + " AND " +
                std::to_string(To));
  }
  std::pair<uint64_t, uint64_t> Used() {
    // Starting at 7 instead of 0 reveals a result that GetUsed leaves unwritten.
    uint64_t On = 7, Off = 7;
    Q.GetUsed(*DB, On, Off);
    return {On, Off};
  }
};

TUnitFormat Units(uint8_t VolumeUnit, bool RawNumbers) {
  TUnitFormat U;
  U.VolumeUnit = VolumeUnit;
  U.RawNumbers = RawNumbers;
  return U;
}

}  // namespace

TEST_F(QuotaTest, AllowanceByTrafficUnitAndKiloBase) {
  // The largest allowance a setup can hold. In GB it takes 62 bits and the sum of both parts 63,
  // so the arithmetic has to be done in 64 bits.
  const uint64_t Max32 = std::numeric_limits<uint32_t>::max();
  // Unit 0, 1 or 2 means KB, MB or GB, on a base of 1024 with Mult 0 and of 1000 with Mult 1: 5 KB
  // is 5120 bytes, and 3 GB on the base of 1000 is 3000000000. For dial-up time the same units are
  // hours, minutes and seconds, the result is in seconds and the base plays no part, so 2 hours
  // give 7200.
  const struct {
    uint8_t Traffic, Unit, Mult, Hours;
    uint32_t On, Off;
    uint64_t OnBytes, OffBytes, Total;
  } Cases[] = {
      {qtrAll, 0, 0, qhFlatRate, 5, 9, 5 * 1024, 9 * 1024, 5 * 1024},  // a kept off-peak allowance counts not
      {qtrDownloads, 1, 0, qhOnOffPeak, 5, 9, 5 << 20, 9 << 20, 14 << 20},
      {qtrUploads, 2, 1, qhFlatRate, 3, 0, 3000000000, 0, 3000000000},
      {qtrAll, 2, 0, qhOnOffPeak, uint32_t(Max32), uint32_t(Max32), Max32 << 30, Max32 << 30, Max32 << 31},
      {qtrDialupDuration, 0, 1, qhFlatRate, 2, 0, 7200, 0, 7200},
      {qtrDialupDuration, 1, 0, qhOnOffPeak, 2, 3, 120, 180, 300},
      {qtrDialupDuration, 2, 0, qhFlatRate, 45, 0, 45, 0, 45},
  };
  for (const auto& C : Cases) {
    Q.QuotaTraffic = C.Traffic;
    Q.QuotaUnit = C.Unit;
    Q.QuotaHours = C.Hours;
    VolumeMult = C.Mult;
    Q.OnPeakAllowance = C.On;
    Q.OffPeakAllowance = C.Off;
    uint64_t On, Off;
    Q.GetAllowance(On, Off);
    EXPECT_EQ(On, C.OnBytes) << int(C.Traffic) << " " << int(C.Unit);
    EXPECT_EQ(Off, C.OffBytes) << int(C.Traffic) << " " << int(C.Unit);
    // With a flat rate the total is the on-peak part alone, even though GetAllowance still returns
    // the off-peak one.
    EXPECT_EQ(Q.GetTotalAllowance(), C.Total) << int(C.Traffic) << " " << int(C.Unit);
  }
}

TEST_F(QuotaTest, ChoicesOutOfRangeFailTheQuotaAssertion) {
  uint64_t A, B;
  std::string Text;
  // Units run from 0 to 2, so 3 is the first value out of range; the other choices are tested one
  // past their ends in the same way.
  Q.QuotaUnit = 3;
  EXPECT_THROW(Q.GetAllowance(A, B), EAssertionFailed);
  EXPECT_THROW(Q.GetUnitText(), EAssertionFailed);
  // Back to the defaults, so that each assertion comes from the one bad choice set next.
  Q = TQuotaSetup{};
  Q.QuotaTraffic = 4;
  EXPECT_THROW(Q.GetAllowance(A, B), EAssertionFailed);
  EXPECT_THROW(Q.GetUsed(*DB, A, B), EAssertionFailed);
  EXPECT_THROW(Q.GetTrafficText(), EAssertionFailed);
  Q = TQuotaSetup{};
  Q.QuotaHours = 2;
  try {
    Q.CheckOveruse(*DB, 80, Text);
    ADD_FAILURE() << "no assertion";
  } catch (const EAssertionFailed& E) {
    // The exception names the unit that raised it, which tells this assertion from one raised
    // elsewhere.
    EXPECT_EQ(E.Unit(), "Quota");
  }
  EXPECT_THROW(Q.GetHoursText(), EAssertionFailed);
  Q = TQuotaSetup{};
  Q.QuotaType = 4;
  EXPECT_THROW(Q.GetUsed(*DB, A, B), EAssertionFailed);
  EXPECT_THROW(Q.GetTypeText(), EAssertionFailed);
  EXPECT_THROW(Q.GetPeriodText(), EAssertionFailed);
  // GetUsed and CheckOveruse threw above, and none of them left an extra lock behind.
  EXPECT_EQ(DB->LockCount(), 1);  // the test's own
}

TEST(QuotaPercentage, RoundsHalfToEvenAndCountsNoAllowanceAsUsedUp) {
  // Halves go to the even neighbour: 79.5 and 80.5 both become 80, while 81.5 becomes 82. The last
  // case is far beyond the range of int and is held at its maximum.
  const struct {
    uint64_t Used, Allowance;
    int Percent;
  } Cases[] = {
      {795, 1000, 80}, {805, 1000, 80}, {794, 1000, 79}, {815, 1000, 82}, {0, 1000, 0},
      {0, 0, 100}, {5, 0, 100}, {3000, 1000, 300},
      {std::numeric_limits<uint64_t>::max(), 1, std::numeric_limits<int>::max()},
  };
  for (const auto& C : Cases) EXPECT_EQ(TQuotaSetup::Percentage(C.Used, C.Allowance), C.Percent) << C.Used;
}

TEST_F(QuotaTest, UsedPicksTheTrafficKindFromTheSums) {
  Row(Today15, 9, 300, 200, 60);
  Row(Today15 - 1, 9, 1000, 1000, 1000);  // yesterday: outside a daily quota
  const struct {
    uint8_t Traffic;
    uint64_t Used;
  } Cases[] = {{qtrAll, 500}, {qtrDownloads, 300}, {qtrUploads, 200}, {qtrDialupDuration, 60}};
  for (const auto& C : Cases) {
    Q.QuotaTraffic = C.Traffic;
    EXPECT_EQ(Used(), std::make_pair(C.Used, uint64_t(0))) << int(C.Traffic);
  }
  // Pending bytes of the current hour count before they are written.
  DB->AddTraffic(40, 2, 0, true);
  Q.QuotaTraffic = qtrAll;
  // 500 from the written row plus the pending 40 in and 2 out.
  EXPECT_EQ(Used().first, 542u);
}

TEST_F(QuotaTest, WeeklyAndMonthlyPeriodsCountTheirDaysOnly) {
  WeekStartsOn = 1;
  // With periods starting on the 15th, the clock stands on the first day of one, the edge where an
  // error of a day would show.
  MonthStartsOn = 15;
  // Each row adds a different power of ten, so the digits of a sum tell which rows were counted.
  Row(EncodeDate(2024, 3, 10), 12, 1, 0);   // the Sunday before the week
  Row(EncodeDate(2024, 3, 11), 0, 10, 0);   // Monday
  Row(EncodeDate(2024, 3, 14), 23, 100, 0); // the last day of February's period
  Row(EncodeDate(2024, 3, 15), 0, 1000, 0); // today: the first day of the month period
  Row(EncodeDate(2024, 3, 17), 23, 10000, 0);  // Sunday
  Row(EncodeDate(2024, 4, 14), 23, 100000, 0); // the last day of the month period
  Row(EncodeDate(2024, 4, 15), 0, 1000000, 0);
  Q.QuotaType = qtWeekly;
  // The rows of 11, 14, 15 and 17 March; the Sunday before and both April rows are left out.
  EXPECT_EQ(Used().first, 11110u);
  Q.QuotaType = qtMonthly;
  // The rows of 15 and 17 March and 14 April. The last day belongs to the period, as the end date
  // below confirms.
  EXPECT_EQ(Used().first, 111000u);
  int32_t S, E;
  Q.GetQuotaPeriod(S, E);
  EXPECT_EQ(S, EncodeDate(2024, 3, 15));
  EXPECT_EQ(E, EncodeDate(2024, 4, 14));
  EXPECT_EQ(Q.GetPeriodText(), "3/15/2024 - 4/14/2024");
}

TEST_F(QuotaTest, SlidingWindowHoldsTheLastHoursAndTheCurrentOne) {
  Q.QuotaType = qtSlidingWindow;
  int32_t From, Now;
  Q.GetSlidingHourRange(From, Now);
  EXPECT_EQ(Now, Today15 * 24 + 10);
  // The default length is 24 hours. Both ends count, which is why there are 25 rows.
  EXPECT_EQ(From, (Today15 - 1) * 24 + 10);  // 25 hour rows
  Row(Today15 - 1, 9, 1, 0);
  Row(Today15 - 1, 10, 10, 0);
  Row(Today15, 10, 100, 0);
  // Yesterday 10:00 is the first hour inside, so its 10 counts and the 1 at 9:00 does not.
  EXPECT_EQ(Used().first, 110u);

  // Rows and pending bytes are dated by the adjusted clock; so is the window.
  TZOffSetMins = 60;
  Q.GetSlidingHourRange(From, Now);
  EXPECT_EQ(Now, Today15 * 24 + 11);
  Row(Today15, 11, 1000, 0);
  // The window has moved on by an hour: the 10 from yesterday 10:00 drops out and the new 1000
  // comes in next to the 100.
  EXPECT_EQ(Used().first, 1100u);

  // Any stored length keeps the hour arithmetic in range.
  Q.SlidingWindowHours = std::numeric_limits<int32_t>::min();
  Q.GetSlidingHourRange(From, Now);
  // Subtracting the smallest int from the current hour would overflow, so the start is held at the
  // largest value. It then lies after the end, and the empty range sums to 0.
  EXPECT_EQ(From, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Used().first, 0u);
}

TEST_F(QuotaTest, FlatRateOveruseRoundsThePercentage) {
  VolumeMult = 1;  // 1000 KB = 1,000,000 bytes
  Q.OnPeakAllowance = 1000;
  Q.OffPeakAllowance = 1;  // left from an on/off-peak setup: counts not
  // Puts the usage below into off-peak hours; with a flat rate it must still count in full against
  // the on-peak allowance.
  OffPeak(0, 7);
  // 795000 of 1000000 is 79.5 percent, which rounds to 80 and so reaches the threshold.
  Row(Today15, 3, 795000, 0);
  std::string Text;
  EXPECT_TRUE(Q.CheckOveruse(*DB, 80, Text));
  EXPECT_EQ(Text, "80%");
  Row(Today15, 4, 0, 10000);  // 80.5 % still rounds to 80
  EXPECT_FALSE(Q.CheckOveruse(*DB, 81, Text));
  // The text is filled in even when the result is false.
  EXPECT_EQ(Text, "80%");

  Q.OnPeakAllowance = 0;  // an unset quota is used up
  EXPECT_TRUE(Q.CheckOveruse(*DB, 100, Text));
  EXPECT_EQ(Text, "100%");
}

TEST_F(QuotaTest, OnOffPeakOveruseWhenEitherPartReachesTheThreshold) {
  Q.QuotaHours = qhOnOffPeak;
  Q.QuotaTraffic = qtrDownloads;
  Q.OnPeakAllowance = 10;
  Q.OffPeakAllowance = 20;
  OffPeak(0, 7);
  // 5 KB of 10 is 50 percent and, in the next row, 17 KB of 20 is 85. The large second amounts are
  // uploads, which would push both parts far over if they were counted.
  Row(Today15, 9, 5 * 1024, 999999);   // on-peak
  Row(Today15, 2, 17 * 1024, 999999);  // off-peak
  EXPECT_EQ(Used(), std::make_pair(uint64_t(5 * 1024), uint64_t(17 * 1024)));
  std::string Text;
  EXPECT_TRUE(Q.CheckOveruse(*DB, 80, Text));
  EXPECT_EQ(Text, "50% on-peak / 85% off-peak");
  // 86 is above both parts, so neither reaches it.
  EXPECT_FALSE(Q.CheckOveruse(*DB, 86, Text));
  Q.OffPeakAllowance = 100;
  // This time the on-peak part reaches the threshold, while the off-peak part has fallen to 17 KB
  // of 100.
  EXPECT_TRUE(Q.CheckOveruse(*DB, 50, Text));
  EXPECT_EQ(Text, "50% on-peak / 17% off-peak");
}

TEST_F(QuotaTest, DatabaseErrorsReachTheCallerWithTheLockReleased) {
  Q.QuotaType = qtSlidingWindow;  // an hour range, read from the rows through the view
  // Without the view the query fails inside GetUsed, after the setup itself has passed its checks.
  DB->ExecSQL("DROP VIEW usage_with_status");
  uint64_t A, B;
  EXPECT_THROW(Q.GetUsed(*DB, A, B), ESQLiteException);
  EXPECT_EQ(DB->LockCount(), 1);  // the test's own
}

TEST_F(QuotaTest, Texts) {
  // A flat rate shows one amount and hides a kept off-peak one, such as the 7 in the first case;
  // on/off-peak shows both with a slash. 4000000000 does not fit a signed 32-bit number, so the
  // amounts must be printed unsigned.
  const struct {
    uint8_t Type, Hours, Traffic, Unit;
    uint32_t On, Off;
    const char* Summary;
  } Cases[] = {
      {qtDaily, qhFlatRate, qtrAll, 1, 500, 7, "Type: Daily, Hours: Flat rate, Traffic: All traffic, 500 MB"},
      {qtWeekly, qhOnOffPeak, qtrDownloads, 2, 5, 7,
       "Type: Weekly, Hours: On/Off-peak, Traffic: Downloads only, 5/7 GB"},
      {qtMonthly, qhFlatRate, qtrUploads, 0, 4000000000u, 0,
       "Type: Monthly, Hours: Flat rate, Traffic: Uploads only, 4000000000 KB"},
      {qtSlidingWindow, qhOnOffPeak, qtrDialupDuration, 1, 90, 30,
       "Type: Last 12 hours, Hours: On/Off-peak, Traffic: Dial-up duration, 90/30 min"},
  };
  Q.SlidingWindowHours = 12;
  for (const auto& C : Cases) {
    Q.QuotaType = C.Type;
    Q.QuotaHours = C.Hours;
    Q.QuotaTraffic = C.Traffic;
    Q.QuotaUnit = C.Unit;
    Q.OnPeakAllowance = C.On;
    Q.OffPeakAllowance = C.Off;
    EXPECT_EQ(Q.GetSummaryText(), C.Summary);
  }
  Q.QuotaType = qtDaily;
  EXPECT_EQ(Q.GetPeriodText(), "3/15/2024");
  Q.QuotaType = qtSlidingWindow;
  EXPECT_EQ(Q.GetPeriodText(), "Last 12 hours");
  // The traffic kind is still dial-up from the last case of the loop, so unit 2 reads as seconds
  // and not GB.
  Q.QuotaUnit = 2;
  EXPECT_EQ(Q.GetUnitText(), "s");

  // Values: a duration for dial-up time, a volume otherwise; raw numbers stay plain.
  EXPECT_EQ(Q.FormatQuotaValue(7325, Units(0, false)), "2 h 2 min");
  // 7325 seconds are 2 hours, 2 minutes and 5 seconds; the formatted text above drops the seconds,
  // while raw numbers keep the full count.
  EXPECT_EQ(Q.FormatQuotaValue(7325, Units(0, true)), "7325");
  Q.QuotaTraffic = qtrAll;
  EXPECT_EQ(Q.FormatQuotaValue(1048576, Units(2, false)), "1.00 MB");
  EXPECT_EQ(Q.FormatQuotaValue(1048576, Units(0, true)), "1048576");
}

TEST_F(QuotaTest, StoreRoundTripAndDefaults) {
  Q.QuotaType = qtSlidingWindow;
  Q.QuotaHours = qhOnOffPeak;
  Q.QuotaTraffic = qtrDialupDuration;
  Q.QuotaUnit = 2;
  Q.OnPeakAllowance = 4000000000u;
  Q.OffPeakAllowance = 12;
  // Includes milliseconds, so a store that kept whole seconds only would fail the comparison
  // below.
  Q.QuotaNextNotify = EncodeDateTime(2024, 3, 31, 23, 59, 59, 999);
  // A negative length is saved and loaded as it is; GetSlidingHourRange is what copes with odd
  // lengths.
  Q.SlidingWindowHours = -5;
  Q.QuotaReminderType = qrByPercentage;
  TMemIniFile Store;
  Q.Save(Store);
  TStrings Keys;
  Store.ReadSection("Quota", Keys);
  // The keys are compared as an ordered list, so a new, missing or moved key fails here.
  EXPECT_EQ(Keys, (TStrings{"QuotaType", "QuotaHours", "QuotaTraffic", "QuotaUnit", "OnPeakAllowance",
                            "OffPeakAllowance", "QuotaNextNotify", "SlidingWindowHours", "QuotaReminderType"}));
  EXPECT_EQ(Store.ReadString("Quota", "OnPeakAllowance", ""), "4000000000");
  EXPECT_EQ(Store.ReadString("Quota", "QuotaNextNotify", ""), "2024-03-31 23:59:59.999");
  TQuotaSetup R;
  R.Load(Store);
  EXPECT_EQ(R.QuotaType, Q.QuotaType);
  EXPECT_EQ(R.QuotaHours, Q.QuotaHours);
  EXPECT_EQ(R.QuotaTraffic, Q.QuotaTraffic);
  EXPECT_EQ(R.QuotaUnit, Q.QuotaUnit);
  EXPECT_EQ(R.OnPeakAllowance, Q.OnPeakAllowance);
  EXPECT_EQ(R.OffPeakAllowance, Q.OffPeakAllowance);
  // The moment is a floating-point count of days that passes through text. 1e-9 of a day is about
  // 0.09 milliseconds, finer than the stored precision.
  EXPECT_NEAR(R.QuotaNextNotify, Q.QuotaNextNotify, 1e-9);
  EXPECT_EQ(R.SlidingWindowHours, -5);
  EXPECT_EQ(R.QuotaReminderType, qrByPercentage);

  // Missing keys: the four choices keep what is held, the rest take their defaults, the next
  // warning may come now. Stored choices keep their low 8 bits; an unreadable moment is now.
  TMemIniFile Sparse;
  // 257 is 256 + 1, so the low 8 bits leave 1.
  Sparse.WriteString("Quota", "QuotaHours", "257");
  Sparse.WriteString("Quota", "QuotaNextNotify", "soon");
  R.Load(Sparse);
  // R still holds the values from the first load, which is how a kept choice can be told from a
  // default.
  EXPECT_EQ(R.QuotaType, qtSlidingWindow);
  EXPECT_EQ(R.QuotaHours, 1);
  EXPECT_EQ(R.QuotaTraffic, qtrDialupDuration);
  EXPECT_EQ(R.QuotaUnit, 2);
  EXPECT_EQ(R.OnPeakAllowance, 0u);
  EXPECT_EQ(R.OffPeakAllowance, 0u);
  EXPECT_NEAR(R.QuotaNextNotify, EncodeDateTime(2024, 3, 15, 10, 30, 0), 1e-9);
  EXPECT_EQ(R.SlidingWindowHours, 24);
  EXPECT_EQ(R.QuotaReminderType, qrByTime);
}

TEST_F(QuotaTest, SettingsLoadAndSaveHandTheQuotaKeysToTheQuotaObject) {
  // Has to come before loading and saving, as it links the keys of the quota object to the general
  // settings code.
  RegisterQuotaSettings();
  TMemIniFile From;
  From.WriteString("Quota", "QuotaType", "2");
  From.WriteString("Quota", "OnPeakAllowance", "750");
  From.WriteString("Quota", "QuotaOverusePercentage", "90");  // a key of the table
  std::string Language;
  LoadConfigFrom(From, Language);
  EXPECT_EQ(QuotaSetup.QuotaType, qtMonthly);
  EXPECT_EQ(QuotaSetup.OnPeakAllowance, 750u);
  // This key sits in the same section but goes to a plain setting, not to QuotaSetup.
  EXPECT_EQ(QuotaOverusePercentage, 90);

  // Changed after loading, so that saving is seen to read the live object and not the values it
  // was loaded from.
  QuotaSetup.OffPeakAllowance = 33;
  TMemIniFile To;
  SaveConfigTo(To, Language);
  TStrings Keys;
  To.ReadSection("Quota", Keys);
  // The object's keys come first in the section, then the table's own.
  ASSERT_GE(Keys.size(), 10u);
  EXPECT_EQ(Keys[0], "QuotaType");
  // The object writes nine keys, indexes 0 to 8, so index 9 is the first one from the table.
  EXPECT_EQ(Keys[8], "QuotaReminderType");
  EXPECT_EQ(Keys[9], "EnableQuotaOveruseMessage");
  EXPECT_EQ(To.ReadString("Quota", "OffPeakAllowance", ""), "33");
  EXPECT_EQ(To.ReadString("Quota", "QuotaOverusePercentage", ""), "90");
  // Once only: a key written by both the object and the table would appear twice.
  EXPECT_EQ(std::count(Keys.begin(), Keys.end(), "QuotaType"), 1);
}
