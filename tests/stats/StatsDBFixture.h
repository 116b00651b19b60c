/*
 * Gives each test its own database file and puts the global settings, locale and warning handler
 * back afterwards. SetUp resets the settings before it opens the database and takes the settings
 * table from it; TearDown detaches that table before the database closes. The writing helpers
 * build SQL text and hand it to Exec, which holds the database lock for one statement. Value reads
 * a cell back under the same lock, and Rows uses it to turn the usage table into one string that
 * tests can compare.
 */
#pragma once
// A usage database in a scratch folder at a fixed moment (Friday 2024-03-15 14:30, weeks from
// Monday, months from the 1st), with helpers that write rows the way the program stores them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../common/TempFolder.h"
#include "common/DateTime.h"
#include "engine/ConfigStore.h"
#include "engine/DiskDB.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "platform/FakeClock.h"
#include "platform/Locale.h"

class StatsDBTest : public ::testing::Test {
protected:
  static constexpr int32_t Friday = 45366;  // 2024-03-15
  TTempFolder Temp;
  TFakeClock Clock{TLocalTime{2024, 3, 15, 14, 30, 0}};
  // Declared after Clock, which it refers to, so it is built later and destroyed earlier.
  TScopedClock UseClock{Clock};
  TFixedLocale FixedLocale{[] {
    TLocaleFormats F;
    F.ShortDateFormat = "dd/MM/yyyy";
    F.ShortTimeFormat = "HH:mm";
    return F;
  }()};
  std::unique_ptr<TDiskDB> DB;

  void SetUp() override {
    ResetSettingsToDefaults();
    WeekStartsOn = 1;
    MonthStartsOn = 1;
    SetLocale(&FixedLocale);
    // FAIL leaves only the lambda: the test is marked as failed but its body runs on.
    SetDiskDBWarning([](const std::string& T) { FAIL() << T; });
    DB = TDiskDB::OpenDatabase(Temp.File("usage.db"));
    UseSettingsTable(*DB);
  }
  void TearDown() override {
    // The settings table in use belongs to DB, so it is let go while DB still exists.
    SetConfigTableStore(nullptr);
    DB.reset();
    // Removed only after the database is closed, so a warning given while it closes still fails
    // the test.
    SetDiskDBWarning(nullptr);
    SetLocale(nullptr);
    ResetSettingsToDefaults();
  }

  // A row with the same key is replaced; the volumes are not added to it.
  void Usage(const std::string& User, int32_t Day, int Hour, int64_t In, int64_t Out, int Dialup = 0) {
    Exec("INSERT OR REPLACE INTO usage (USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) VALUES ('" +
         User + "', " + N(Day) + ", " + N(Hour) + ", " + N(In) + ", " + N(Out) + ", " + N(Dialup) + ")");
  }
  void Peer(const std::string& Comp, const std::string& User, int32_t Day, int Hour, int64_t In, int64_t Out) {
    Exec("INSERT INTO peer_usage (COMP_NAME, USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) VALUES ('" +
         Comp + "', '" + User + "', " + N(Day) + ", " + N(Hour) + ", " + N(In) + ", " + N(Out) + ", 0)");
  }
  // Since as "yyyy-mm-dd hh:nn:ss".
  void Session(const std::string& Conn, const std::string& Since, int Duration, int64_t In, int64_t Out) {
    Exec("INSERT INTO dialup (CONN_NAME, SINCE, DURATION, DATA_IN, DATA_OUT) VALUES ('" + Conn + "', '" + Since +
         "', " + N(Duration) + ", " + N(In) + ", " + N(Out) + ")");
  }
  // Changes the hour for the weekday of Day, so for that weekday in every week and not for the one
  // date.
  void SetHourStatus(int32_t Day, int Hour, char Status) {
    Exec("UPDATE hour SET STATUS = '" + std::string(1, Status) + "' WHERE WEEK_DAY = " + N(DayOfWeek(Day) - 1) +
         " AND HOUR_DAY = " + N(Hour));
  }
  void Exec(const std::string& SQL) {
    TSQLiteLock L(*DB);
    DB->ExecSQL(SQL);
  }
  // The first cell of a one-value query.
  std::string Value(const std::string& SQL) {
    TSQLiteLock L(*DB);
    DB->FetchTable(SQL);
    // The text is taken into R while the table is still open.
    std::string R = DB->GetResultSet(1);
    DB->CloseTable();
    return R;
  }
  // "user:day:hour:in:out:dialup" of every usage row, in order.
  std::string Rows() {
    // The inner query sorts first, so the joined text can be compared as it is. A call of
    // Usage("alice", Friday, 1, 10, 1) gives "alice:45366:1:10:1:0".
    return Value(
        "SELECT group_concat(r, ' ') FROM (SELECT USER_NAME || ':' || DAY || ':' || HOUR || ':' || DATA_IN || ':' "
        "|| DATA_OUT || ':' || DIALUP_DURATION AS r FROM usage ORDER BY USER_NAME, DAY, HOUR)");
  }
  template <class T> static std::string N(T V) { return std::to_string(V); }
};
