/*
 * Checks the round trip between the hour table of a usage database in memory and a grid of 7 rows
 * by 24 hours. A test fills the table with SQL, loads the grid, edits cells and saves, then reads
 * the table back as text. The fixture logs row updates, so a test can tell a save that wrote
 * nothing from one that rewrote equal values. Failing updates, malformed rows and the status
 * colours are covered as well.
 */
#include <gtest/gtest.h>

#include "common/Exceptions.h"
#include "engine/DiskDB.h"
#include "engine/Settings.h"
#include "shell/HourMap.h"

namespace {

// A fresh usage database whose hour updates are counted by a trigger.
class HourMapTest : public ::testing::Test {
protected:
  void SetUp() override {
    DB.Open();
    // The trigger fires for each row an UPDATE touches, even when the new value equals the old
    // one, so the log counts writes and not differences. Being TEMP, the table and trigger belong
    // to this connection alone.
    Exec(
        "CREATE TEMP TABLE hour_updates (WEEK_DAY INTEGER, HOUR_DAY INTEGER);"
        "CREATE TEMP TRIGGER hour_update_log AFTER UPDATE ON main.hour BEGIN "
        "INSERT INTO hour_updates VALUES (NEW.WEEK_DAY, NEW.HOUR_DAY); END");
  }
  void Exec(const std::string& SQL) {
    TSQLiteLock L(DB);
    DB.ExecSQL(SQL);
  }
  std::string TableStatus(int WeekDay, int Hour) {
    TSQLiteLock L(DB);
    DB.FetchTable("SELECT STATUS FROM hour WHERE WEEK_DAY = " + std::to_string(WeekDay) +
                  " AND HOUR_DAY = " + std::to_string(Hour));
    // The results start with the column names: with one column, index 0 is the heading and index 1
    // the first row's value.
    return DB.GetResultSet(1);
  }
  // Counts since the log was last emptied. A test that changes the table itself must delete from
  // hour_updates afterwards, or its own rows are counted too.
  int Updates() {
    TSQLiteLock L(DB);
    DB.FetchTable("SELECT COUNT(*) FROM hour_updates");
    return std::stoi(DB.GetResultSet(1));
  }
  // Every hour of the table set to one status.
  void SetAll(char Letter) { Exec(std::string("UPDATE hour SET STATUS = '") + Letter + "'; DELETE FROM hour_updates"); }

  TDiskDB DB{":memory:"};
  TCustomHourDisplay Grid;
};

}  // namespace

TEST_F(HourMapTest, SundayIsTheLastRowOfTheGridAndTheFirstDayOfTheTable) {
  SetAll('P');
  Exec("UPDATE hour SET STATUS = 'I' WHERE WEEK_DAY = 0 AND HOUR_DAY = 5;"
             "UPDATE hour SET STATUS = 'N' WHERE WEEK_DAY = 1 AND HOUR_DAY = 7; DELETE FROM hour_updates");
  // The grid's week starts on Monday, the table's on Sunday: WEEK_DAY 1 is row 0, 6 is row 5 and 0
  // is row 6.
  LoadHourMap(DB, Grid);
  EXPECT_EQ(Grid.GetStatus(6, 5), hsIgnoreHour);
  EXPECT_EQ(Grid.GetStatus(0, 7), hsOffPeakHour);
  EXPECT_EQ(Grid.GetStatus(0, 5), hsOnPeakHour);
  EXPECT_EQ(Grid.GetStatus(5, 23), hsOnPeakHour);  // Saturday, WEEK_DAY 6
  EXPECT_FALSE(Grid.Modified());

  Grid.SetStatus(6, 5, Grid.NextStatus(Grid.GetStatus(6, 5)));  // Sunday 5:00 back to on-peak
  Grid.SetStatus(0, 0, Grid.NextStatus(Grid.GetStatus(0, 0)));  // Monday 0:00 off-peak
  SaveHourMap(DB, Grid);
  EXPECT_EQ(TableStatus(0, 5), "P");
  EXPECT_EQ(TableStatus(1, 0), "N");
  EXPECT_EQ(TableStatus(1, 7), "N");
  // Only the changed rows were written.
  EXPECT_EQ(Updates(), 2);
}

TEST_F(HourMapTest, SavingAnUntouchedGridWritesNothingAndAModifiedOneRepeatsOnlyChanges) {
  LoadHourMap(DB, Grid);
  SaveHourMap(DB, Grid);
  EXPECT_EQ(Updates(), 0);
  Grid.NextStatus(0);  // the flag alone, as after a click that was undone
  SaveHourMap(DB, Grid);
  EXPECT_EQ(Updates(), 0);
  // The flag stays set: a reload of a changed table is written back unchanged, row for row.
  Exec("UPDATE hour SET STATUS = 'I' WHERE WEEK_DAY = 3; DELETE FROM hour_updates");
  // The save compares with the table as it is now, not as it was at the load. The grid still holds
  // the old statuses of WEEK_DAY 3, so its 24 hours differ and are written, while the other 144
  // rows are left alone.
  SaveHourMap(DB, Grid);
  EXPECT_EQ(Updates(), 24);
  EXPECT_NE(TableStatus(3, 0), "I");
}

TEST_F(HourMapTest, AFailingUpdateRollsTheWholeMapBack) {
  SetAll('N');
  LoadHourMap(DB, Grid);
  // Every cell has to differ from the 'N' in the table, otherwise its row would be skipped and the
  // refused one would not be the last of 7 * 24 = 168.
  for (int Row = 0; Row < 7; ++Row)
    for (int H = 0; H < 24; ++H) Grid.SetStatus(Row, H, Grid.NextStatus(hsOffPeakHour));
  // The last of the 168 updates, Sunday 23:00, fails.
  Exec("CREATE TEMP TRIGGER hour_refuse BEFORE UPDATE ON main.hour WHEN NEW.WEEK_DAY = 0 AND NEW.HOUR_DAY = 23 "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(SaveHourMap(DB, Grid), ESQLiteException);
  // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so the save
  // has to roll back itself before the exception leaves it. The rows written earlier must then
  // read 'N' again.
  EXPECT_FALSE(DB.InTransaction());
  EXPECT_EQ(TableStatus(1, 0), "N");
  EXPECT_EQ(TableStatus(6, 23), "N");
}

TEST_F(HourMapTest, AMalformedRowLeavesItsCellAndTheRestLoads) {
  // The table is replaced by one without constraints, so that it can hold two letters, an unknown
  // letter, an empty status, hour 24 and days 7 and -1.
  Exec("DROP TABLE hour; CREATE TABLE hour (WEEK_DAY INTEGER, HOUR_DAY INTEGER, STATUS TEXT);"
       "INSERT INTO hour VALUES (1, 0, 'I'), (1, 1, 'PN'), (1, 2, 'I'), (1, 3, 'X'), (1, 4, ''), (1, 24, 'P'),"
       "(7, 0, 'P'), (-1, 0, 'P'), (1, 5, 'N')");
  EXPECT_NO_THROW(LoadHourMap(DB, Grid));
  EXPECT_EQ(Grid.GetStatus(0, 0), hsIgnoreHour);
  EXPECT_EQ(Grid.GetStatus(0, 1), 1 % 3);  // still the initial pattern
  EXPECT_EQ(Grid.GetStatus(0, 2), hsIgnoreHour);
  EXPECT_EQ(Grid.GetStatus(0, 3), 3 % 3);
  EXPECT_EQ(Grid.GetStatus(0, 4), 4 % 3);
  EXPECT_EQ(Grid.GetStatus(0, 5), hsOffPeakHour);
  // An unloaded cell holds (row * 24 + hour) % 3; for row 6, hour 0 that is 144 % 3 = 0.
  EXPECT_EQ(Grid.GetStatus(6, 0), (6 * 24) % 3);
  EXPECT_EQ(DB.LockCount(), 0);
}

TEST_F(HourMapTest, TheStatusColoursComeFromAndGoToTheAdvancedSettings) {
  // The colours are global settings shared with other tests, so they are put back at the end. The
  // checks are EXPECT, which carries on after a failure and still reaches that point.
  const int32_t Saved[] = {OnPeakColor, OffPeakColor, IgnoreColor};
  OnPeakColor = 0x010203;
  OffPeakColor = 0x040506;
  IgnoreColor = 0x070809;
  HourColorsFromSettings(Grid);
  EXPECT_EQ(Grid.StatusColor(hsOffPeakHour), 0x040506u);
  Grid.SetStatusColor(hsOffPeakHour, 0x112233);
  HourColorsToSettings(Grid);
  EXPECT_EQ(OffPeakColor, 0x112233);
  EXPECT_EQ(IgnoreColor, 0x070809);
  OnPeakColor = Saved[0];
  OffPeakColor = Saved[1];
  IgnoreColor = Saved[2];
}
