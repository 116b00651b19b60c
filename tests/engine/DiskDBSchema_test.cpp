#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "../common/SQLiteTestDB.h"
#include "../common/TempFolder.h"
#include "engine/DiskDB.h"
#include "engine/Settings.h"

namespace {

// Names are sorted in SQLite's binary order, capitals first, which is why IDX_USAGE_DAY comes
// before uniqueappname in the expected lists. The LIKE pattern leaves out SQLite's own objects,
// such as the automatic indexes behind primary keys.
std::string Objects(TPlainDB& DB, const std::string& Type) {
  return Scalar(DB, "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = '" + Type +
                   "' AND name NOT LIKE 'sqlite_%' ORDER BY name)");
}

// Compares whole lists instead of looking up single names, so a leftover of an upgrade, such as
// the old application table, fails here just as a missing object does.
void ExpectCurrentSchema(TPlainDB& P) {
  EXPECT_EQ(Scalar(P, "PRAGMA user_version"), "5");
  EXPECT_EQ(Scalar(P, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(Objects(P, "table"),
            "appname appusage dialup event hour peer_usage usage usage_block_sum usage_day_sum usage_sum_state");
  EXPECT_EQ(Scalar(P, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"), "9");
  EXPECT_EQ(Objects(P, "index"), "IDX_PEER_USAGE_DAY IDX_USAGE_DAY IDX_USAGE_HOUR IDX_USAGE_NAME_DAY_HOUR uniqueappname");
  EXPECT_EQ(Objects(P, "view"), "appusage_with_status total_usage total_usage_with_status usage_with_status");
  // 7 weekdays times 24 hours. An inner join on this table, as in the status views of MakeOldFile,
  // drops the usage of an hour whose row is missing.
  EXPECT_EQ(Scalar(P, "SELECT COUNT(*) FROM hour"), "168");
}

// Binary mode keeps the bytes as stored on Windows too, where text mode would translate line ends.
std::string ReadFile(const std::string& Name) {
  std::ifstream F(Name, std::ios::binary);
  std::stringstream S;
  S << F.rdbuf();
  return S.str();
}

// Shared by usage and peer_usage from version 1 on. Version 0 needs its own text because its rows
// have no HOUR and are unique by user and day.
constexpr const char* V1Columns =
    "USER_NAME VARCHAR(64) NOT NULL, DAY INTEGER NOT NULL, HOUR INTEGER DEFAULT 0 NOT NULL CHECK (HOUR BETWEEN 0 "
    "AND 23), DATA_IN BIGINT NOT NULL, DATA_OUT BIGINT NOT NULL, DIALUP_DURATION INTEGER NOT NULL";

// A file as an older version of the program left it, with a few rows.
void MakeOldFile(const std::string& Name, int Version) {
  TPlainDB DB(Name);
  // The blocks below add up: a test with >= adds what later versions kept, a test with == adds
  // what belongs to that version alone. Version 3, for example, ends with hourly usage,
  // peer_usage, hour, application keyed by name, and event.
  std::string SQL =
      "CREATE TABLE dialup (CONN_NAME VARCHAR(256) NOT NULL, SINCE DATETIME NOT NULL, DURATION INTEGER NOT NULL, "
      "DATA_IN BIGINT NOT NULL, DATA_OUT BIGINT NOT NULL);"
      "INSERT INTO dialup VALUES ('Modem', '2020-01-02 03:04:05', 60, 1, 2);";
  if (Version == 0) {
    SQL +=
        "CREATE TABLE usage (USER_NAME VARCHAR(64) NOT NULL, DAY INTEGER NOT NULL, DATA_IN BIGINT NOT NULL, "
        "DATA_OUT BIGINT NOT NULL, DIALUP_DURATION INTEGER NOT NULL, PRIMARY KEY (USER_NAME, DAY));"
        "CREATE INDEX IDX_USAGE_DAY ON usage (DAY);"
        "INSERT INTO usage VALUES ('bob', 45000, 100, 10, 1), ('bob', 45001, 200, 20, 2);";
  } else {
    // Day 45000 has two hours, so a daily per-application row has more than one usage row it could
    // join. Hour 23 is on-peak under the default settings but not in the map written below, which
    // makes the source of the map visible.
    SQL += std::string("CREATE TABLE usage (") + V1Columns + ", PRIMARY KEY (USER_NAME, DAY, HOUR));" +
           "CREATE INDEX IDX_USAGE_HOUR ON usage (HOUR); CREATE INDEX IDX_USAGE_DAY ON usage (DAY);"
           "INSERT INTO usage VALUES ('bob', 45000, 0, 100, 10, 1), ('bob', 45000, 5, 150, 15, 0),"
           "('bob', 45001, 23, 200, 20, 2);" +
           "CREATE TABLE peer_usage (COMP_NAME VARCHAR(64) NOT NULL, " + V1Columns +
           ", PRIMARY KEY (COMP_NAME, USER_NAME, DAY, HOUR));"
           "INSERT INTO peer_usage VALUES ('PC', 'eve', 45000, 1, 7, 8, 0);"
           "CREATE VIEW total_usage AS SELECT USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION FROM usage "
           "UNION ALL SELECT COMP_NAME || '\\' || USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION FROM "
           "peer_usage;";
  }
  // The recursive query counts i from 0 to 167 and splits it into weekday i / 24 and hour i % 24;
  // i = 55 is weekday 2, hour 7. Only hour 0 is on-peak, unlike the default map, so a test can
  // tell a kept map from one built anew.
  if (Version >= 2)
    SQL +=
        "CREATE TABLE hour (WEEK_DAY INTEGER NOT NULL CHECK (WEEK_DAY BETWEEN 0 AND 6), HOUR_DAY INTEGER NOT NULL "
        "CHECK (HOUR_DAY BETWEEN 0 AND 23), STATUS CHAR(1) NOT NULL CHECK (STATUS IN ('P', 'N', 'I')), "
        "PRIMARY KEY (WEEK_DAY, HOUR_DAY));"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 167) "
        "INSERT INTO hour SELECT i / 24, i % 24, CASE WHEN i % 24 = 0 THEN 'P' ELSE 'N' END FROM n;"
        "UPDATE hour SET STATUS = 'I' WHERE WEEK_DAY = 2 AND HOUR_DAY = 7;"
        "CREATE VIEW usage_with_status AS SELECT u.*, h.STATUS FROM usage u INNER JOIN hour h ON h.WEEK_DAY = "
        "strftime('%w', julianday('1899-12-30') + u.DAY) AND h.HOUR_DAY = u.HOUR;"
        "CREATE VIEW total_usage_with_status AS SELECT u.*, h.STATUS FROM total_usage u INNER JOIN hour h ON "
        "h.WEEK_DAY = strftime('%w', julianday('1899-12-30') + u.DAY) AND h.HOUR_DAY = u.HOUR;";
  // SQLite accepts NULL in a primary key column that is not INTEGER, so the row without an image
  // name goes in. The two spellings of Tool.exe are distinct keys under the default collation.
  if (Version == 3)
    SQL +=
        "CREATE TABLE application (USER_NAME TEXT NOT NULL, IMAGE_NAME TEXT, DATA_IN BIGINT NOT NULL, DATA_OUT "
        "BIGINT NOT NULL, LAST_USED DATETIME, PRIMARY KEY (USER_NAME, IMAGE_NAME));"
        "INSERT INTO application VALUES ('bob', 'Tool.exe', 5, 6, NULL), ('bob', 'TOOL.EXE', 1, 1, NULL),"
        "('bob', NULL, 2, 3, NULL);";
  if (Version >= 3)
    SQL += "CREATE TABLE event (EVENT_DATE DATETIME NOT NULL, EVENT_TYPE CHAR(1) NOT NULL);";
  // USERNOCASE is not one of SQLite's built-in collations, so it has to be registered on this
  // connection before the unique index can be built.
  if (Version == 4)
    SQL +=
        "CREATE TABLE appname (ID INTEGER PRIMARY KEY NOT NULL, IMAGE_NAME TEXT NOT NULL COLLATE USERNOCASE);"
        "CREATE UNIQUE INDEX uniqueappname ON appname (IMAGE_NAME);"
        "INSERT INTO appname VALUES (1, 'Tool.exe'), (2, 'Other.exe');"
        "CREATE TABLE application (USER_NAME TEXT NOT NULL, IMAGE_ID INTEGER, DATA_IN BIGINT NOT NULL, DATA_OUT "
        "BIGINT NOT NULL, DAY DATETIME NOT NULL, PRIMARY KEY (USER_NAME, IMAGE_ID, DAY));"
        "CREATE INDEX applicationbyday ON application (DAY);"
        // day 45000 is 2023-03-15; the second row matches no usage row and is dropped
        "INSERT INTO application VALUES ('bob', 1, 50, 60, '2023-03-15'), ('bob', 2, 1, 1, '2023-03-20');";
  // The number stored in the file header has to match the tables built above, since an upgrade can
  // only start from the version the file claims.
  SQL += "PRAGMA user_version = " + std::to_string(Version);
  DB.ExecSQL(SQL);
}

class DiskDBSchemaTest : public ::testing::Test {
protected:
  TTempFolder Temp;
  std::vector<std::string> Warnings;
  void SetUp() override {
    SetDiskDBWarning([this](const std::string& T) { Warnings.push_back(T); });
  }
  void TearDown() override {
    // The handler captures this, so it has to go before the fixture does. The peak hours are
    // process-wide and would otherwise carry over into the next test.
    SetDiskDBWarning(nullptr);
    PeakHourFrom = 9;
    PeakHourTo = 23;
  }
};

}  // namespace

TEST_F(DiskDBSchemaTest, NewFileHasTheWholeSchemaAndTheDefaultPeakHours) {
  const std::string Name = Temp.File("new.db");
  auto DB = TDiskDB::OpenDatabase(Name);
  EXPECT_TRUE(Warnings.empty());
  EXPECT_EQ(DB->FileName(), Name);
  DB.reset();
  TPlainDB P(Name);
  ExpectCurrentSchema(P);
  // A second open of a current file changes nothing in its schema.
  const std::string Cookie = Scalar(P, "PRAGMA schema_version");
  // SQLite raises schema_version with each schema change, so an equal value also rules out that an
  // object was dropped and created again in the same form.
  TDiskDB::OpenDatabase(Name).reset();
  EXPECT_EQ(Scalar(P, "PRAGMA schema_version"), Cookie);
  // The settings hold their defaults from process start: 9 to 23 on-peak.
  EXPECT_EQ(Scalar(P, "SELECT COUNT(*) FROM hour WHERE STATUS = 'P'"), "105");
  // Both ends of the range count: 9 to 23 is 15 hours, and 15 times 7 weekdays makes the 105
  // above.
  EXPECT_EQ(Scalar(P, "SELECT group_concat(DISTINCT STATUS) FROM hour WHERE HOUR_DAY < 9"), "N");
  EXPECT_EQ(Scalar(P, "SELECT group_concat(DISTINCT STATUS) FROM hour WHERE HOUR_DAY >= 9"), "P");
}

TEST_F(DiskDBSchemaTest, PeakMaskWrapsPastMidnight) {
  PeakHourFrom = 22;
  PeakHourTo = 6;
  // One bit per hour: 22 and 23 give 0xC00000, 0 to 6 give 0x7F.
  EXPECT_EQ(TDiskDB::BuildPeakHourMask(), 0xC0007Fu);
  PeakHourFrom = 5;
  PeakHourTo = 5;
  // Equal ends mean that single hour, not the whole day.
  EXPECT_EQ(TDiskDB::BuildPeakHourMask(), 1u << 5);
  PeakHourFrom = 22;
  PeakHourTo = 6;
  const std::string Name = Temp.File("v1.db");
  // A version 1 file has no hour table, so the upgrade must fill it from the settings; from
  // version 2 on the file brings its own map.
  MakeOldFile(Name, 1);
  TDiskDB::OpenDatabase(Name).reset();
  TPlainDB P(Name);
  EXPECT_EQ(Scalar(P, "SELECT group_concat(HOUR_DAY) FROM (SELECT HOUR_DAY FROM hour WHERE WEEK_DAY = 4 AND "
                     "STATUS = 'P' ORDER BY HOUR_DAY)"),
            "0,1,2,3,4,5,6,22,23");
}

TEST_F(DiskDBSchemaTest, EveryOlderVersionClimbsToTheCurrentOne) {
  for (int Version = 0; Version <= 4; ++Version) {
    SCOPED_TRACE(Version);
    const std::string Name = Temp.File("v" + std::to_string(Version) + ".db");
    MakeOldFile(Name, Version);
    auto DB = TDiskDB::OpenDatabase(Name);
    // Stops here because after a fallback to memory the checks below would read the file that was
    // never upgraded.
    ASSERT_TRUE(Warnings.empty()) << Warnings.front();
    DB.reset();
    TPlainDB P(Name);
    ExpectCurrentSchema(P);
    EXPECT_EQ(Scalar(P, "SELECT COUNT(*) FROM dialup"), "1");
    // Rows keep their values; a daily row becomes the hour-0 row of its day; every row gets an id.
    if (Version == 0) {
      EXPECT_EQ(Scalar(P, "SELECT group_concat(DAY || ':' || HOUR || ':' || DATA_IN) FROM usage"),
                "45000:0:100,45001:0:200");
    } else {
      EXPECT_EQ(Scalar(P, "SELECT group_concat(ID || ':' || DAY || ':' || HOUR || ':' || DATA_IN) FROM "
                         "(SELECT * FROM usage ORDER BY ID)"),
                "1:45000:0:100,2:45000:5:150,3:45001:23:200");
      EXPECT_EQ(Scalar(P, "SELECT SUM(DATA_IN) FROM total_usage WHERE USER_NAME = 'PC\\eve'"), "7");
    }
    // The views give every row its weekday's status: 45000 is a Wednesday, 45001 a Thursday.
    const std::string Status = Scalar(P, "SELECT group_concat(STATUS) FROM (SELECT STATUS FROM usage_with_status "
                                        "ORDER BY DAY, HOUR)");
    // Versions 0 and 1 get the default map: hours 0 and 5 are off-peak, 23 is on-peak. From
    // version 2 on the file's own map stays in force, where only hour 0 is on-peak.
    EXPECT_EQ(Status, Version == 0 ? "N,N" : Version == 1 ? "N,N,P" : "P,N,N");
  }
}

TEST_F(DiskDBSchemaTest, PerApplicationRowsFollowTheirUsageRows) {
  const std::string Name = Temp.File("v4.db");
  MakeOldFile(Name, 4);
  auto DB = TDiskDB::OpenDatabase(Name);
  ASSERT_TRUE(Warnings.empty());
  {
    TSQLiteLock L(*DB);
    DB->FetchTable("SELECT USER_NAME || ':' || DAY || ':' || HOUR || ':' || IMAGE_NAME || ':' || DATA_IN FROM "
                   "appusage_with_status");
    EXPECT_EQ(DB->ResultRows(), 1);
    EXPECT_EQ(DB->GetResultSet(1), "bob:45000:0:Tool.exe:50");  // the first hour of the day
    DB->CloseTable();
    // Deleting a usage row deletes its per-application rows.
    DB->ExecSQL("DELETE FROM usage WHERE DAY = 45000 AND HOUR = 0");
    DB->FetchTable("SELECT COUNT(*) FROM appusage");
    EXPECT_EQ(DB->GetResultSet(1), "0");
    DB->CloseTable();
  }

  // Version 3: names become one appname row each, distinct without regard to case.
  const std::string Name3 = Temp.File("v3.db");
  MakeOldFile(Name3, 3);
  TDiskDB::OpenDatabase(Name3).reset();
  TPlainDB P(Name3);
  // Two of the three old rows differ only in case and share one name; the row with a NULL name
  // adds none.
  EXPECT_EQ(Scalar(P, "SELECT COUNT(*) FROM appname"), "1");
}

TEST_F(DiskDBSchemaTest, NewerFileIsLeftAlone) {
  const std::string Name = Temp.File("v6.db");
  {
    TPlainDB P(Name);
    // Version 6 is above the current 5. The table and view carry names the schema uses but other
    // contents, so an attempt to complete or rebuild the schema would show in the lists below.
    P.ExecSQL("CREATE TABLE usage (X); CREATE VIEW usage_with_status AS SELECT 1; PRAGMA user_version = 6");
  }
  auto DB = TDiskDB::OpenDatabase(Name);
  EXPECT_TRUE(Warnings.empty());
  DB.reset();
  TPlainDB P(Name);
  EXPECT_EQ(Scalar(P, "PRAGMA user_version"), "6");
  EXPECT_EQ(Objects(P, "table"), "usage");
  EXPECT_EQ(Objects(P, "view"), "usage_with_status");
}

TEST_F(DiskDBSchemaTest, UnusableFilesFallBackToMemoryAndStayUnchanged) {
  // A file that is no database.
  const std::string Garbage = Temp.File("garbage.db");
  std::ofstream(Garbage, std::ios::binary) << std::string(4096, 'x');
  auto DB = TDiskDB::OpenDatabase(Garbage);
  // An assertion that ends the test, since the next lines index Warnings.
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_THAT(Warnings[0], ::testing::StartsWith("The database location '" + Garbage +
                                                 "' is not writable or does not exist. Trafnix will use a "
                                                 "temporary in-memory database"));
  EXPECT_THAT(Warnings[0], ::testing::HasSubstr("!\r\n\r\nTDiskDB: "));
  EXPECT_EQ(DB->FileName(), ":memory:");
  EXPECT_EQ(ReadFile(Garbage), std::string(4096, 'x'));
  {
    TSQLiteLock L(*DB);
    EXPECT_EQ(DB->GetVersion(), 5);  // the fallback has the whole schema
  }

  // An upgrade step that fails rolls the whole upgrade back.
  const std::string Broken = Temp.File("broken.db");
  MakeOldFile(Broken, 4);
  {
    TPlainDB P(Broken);
    // Keeps the version at 4 but takes away the columns the upgrade has to read from application,
    // so it fails on a file that opens normally.
    P.ExecSQL("DROP TABLE application; CREATE TABLE application (USER_NAME TEXT)");
  }
  DB = TDiskDB::OpenDatabase(Broken);
  ASSERT_EQ(Warnings.size(), 2u);
  EXPECT_EQ(DB->FileName(), ":memory:");
  DB.reset();
  TPlainDB P(Broken);
  EXPECT_EQ(Scalar(P, "PRAGMA user_version"), "4");
  // The tables that version 5 adds, such as appusage and usage_day_sum, are absent: steps that ran
  // before the failing one were undone along with it.
  EXPECT_EQ(Objects(P, "table"), "application appname dialup event hour peer_usage usage");
  EXPECT_EQ(Scalar(P, "SELECT COUNT(*) FROM usage"), "3");

  // A folder that cannot be made: a file stands where it would be.
  std::ofstream(Temp.File("file")) << "x";
  DB = TDiskDB::CreateInFolder(Temp.File("file") + "/sub/");
  EXPECT_EQ(Warnings.size(), 3u);
  EXPECT_EQ(DB->FileName(), ":memory:");
}

TEST_F(DiskDBSchemaTest, ReadOnlyFolderFallsBackToMemory) {
#ifdef _WIN32
  GTEST_SKIP() << "a read-only folder attribute does not stop new files on Windows";
#else
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
#endif
  namespace fs = std::filesystem;
  const fs::path Folder = Temp.Path() / "ro";
  fs::create_directories(Folder);
  // Without the write bit no file can be created in the folder. The execute bit stays because the
  // exists() check below needs it to look inside.
  fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec);
  auto DB = TDiskDB::CreateInFolder(Folder.string());
  EXPECT_EQ(Warnings.size(), 1u);
  EXPECT_EQ(DB->FileName(), ":memory:");
  EXPECT_FALSE(fs::exists(Folder / "Trafnix.db"));
}

TEST_F(DiskDBSchemaTest, CreateInFolderMakesTheFolder) {
  // Two levels are missing, a and then b, so creating just the last one would not be enough.
  auto DB = TDiskDB::CreateInFolder(Temp.File("a/b") + "/");
  EXPECT_TRUE(Warnings.empty());
  EXPECT_TRUE(std::filesystem::exists(Temp.Path() / "a" / "b" / "Trafnix.db"));
}

TEST_F(DiskDBSchemaTest, RestoreRefusesFilesWithoutUsageOrFromANewerVersion) {
  auto DB = TDiskDB::OpenDatabase(Temp.File("live.db"));
  TSQLiteLock L(*DB);
  DB->ExecSQL("INSERT INTO usage (USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) "
              "VALUES ('bob', 45000, 1, 2, 3, 0)");
  const std::string Other = Temp.File("other.db");
  { TPlainDB P(Other); P.ExecSQL("CREATE TABLE something (x)"); }
  EXPECT_THROW(DB->RestoreBackup(Other), ESQLiteException);
  const std::string Newer = Temp.File("newer.db");
  { TPlainDB P(Newer); P.ExecSQL("CREATE TABLE usage (x); PRAGMA user_version = 9"); }
  EXPECT_THROW(DB->RestoreBackup(Newer), ESQLiteException);
  // Rows dated at or before 30 December 1899, of this computer or of a peer.
  const std::string Columns = "USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION";
  for (const std::string& Row : {"INSERT INTO usage (" + Columns + ") VALUES ('bob', 0, 1, 2, 3, 0)",
                                 "INSERT INTO peer_usage (COMP_NAME, " + Columns + ") VALUES ('PC', 'eve', -18000, 1, 2, 3, 0)"}) {
    const std::string Undated = Temp.File("undated.db");
    std::filesystem::remove(Undated);
    TDiskDB::OpenDatabase(Undated).reset();
    { TPlainDB P(Undated); P.ExecSQL("INSERT INTO usage (" + Columns + ") VALUES ('bob', 45000, 2, 2, 3, 0);" + Row); }
    EXPECT_THROW(DB->RestoreBackup(Undated), ESQLiteException) << Row;
  }
  DB->FetchTable("SELECT COUNT(*) FROM usage");
  EXPECT_EQ(DB->GetResultSet(1), "1");
  DB->CloseTable();

  // A good backup of an older version is upgraded as it comes in.
  const std::string Old = Temp.File("old.db");
  MakeOldFile(Old, 2);
  DB->RestoreBackup(Old);
  EXPECT_EQ(DB->GetVersion(), 5);
  DB->FetchTable("SELECT COUNT(*) FROM usage");
  EXPECT_EQ(DB->GetResultSet(1), "3");
  DB->CloseTable();
}

TEST_F(DiskDBSchemaTest, SumsWorkOnAFileOfALaterVersion) {
  const std::string Name = Temp.File("later.db");
  TDiskDB::OpenDatabase(Name).reset();
  {
    TPlainDB P(Name);
    // Removes the three sum tables and the nine triggers, which is the full trigger count of
    // ExpectCurrentSchema, so the totals can only come from the usage rows themselves.
    P.ExecSQL("DROP TABLE usage_day_sum; DROP TABLE usage_block_sum; DROP TABLE usage_sum_state;"
              "DROP TRIGGER hour_sum_INSERT; DROP TRIGGER hour_sum_UPDATE; DROP TRIGGER hour_sum_DELETE;"
              "DROP TRIGGER usage_sum_insert; DROP TRIGGER usage_sum_delete; DROP TRIGGER usage_sum_update;"
              "DROP TRIGGER peer_usage_sum_insert; DROP TRIGGER peer_usage_sum_delete; DROP TRIGGER peer_usage_sum_update;"
              "INSERT INTO usage (USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) VALUES ('bob', 45366, 12, 5, 6, 0);"
              "PRAGMA user_version = 6");
  }
  auto DB = TDiskDB::OpenDatabase(Name);
  TSQLiteLock L(*DB);
  EXPECT_EQ(DB->GetVersion(), 6);
  EXPECT_EQ(DB->GetUsage(rkDays, 45366, 45366).In, 5u);
  // Hour ranges count hours as day * 24 + hour; hour 12 of day 45366 is 1088796.
  EXPECT_EQ(DB->GetUsage(rkHours, 45366 * 24 + 12, 45366 * 24 + 12).Out, 6u);
  DB->FetchTable("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%sum%'");
  EXPECT_EQ(DB->GetResultSet(1), "0");  // nothing was added to it
  DB->CloseTable();
}

TEST_F(DiskDBSchemaTest, SumsOfTheEarlierLayoutAreReplaced) {
  // The sum tables without the row count, and a trigger that fills them, as an earlier copy made them.
  const std::string Name = Temp.File("earlier.db");
  TDiskDB::OpenDatabase(Name).reset();
  {
    TPlainDB P(Name);
    P.ExecSQL("DROP TABLE usage_day_sum; DROP TABLE usage_block_sum; DROP TRIGGER usage_sum_insert;"
              "CREATE TABLE usage_day_sum (PEER INTEGER NOT NULL, USER_NAME VARCHAR(64) NOT NULL, UNIT INTEGER NOT NULL,"
              " STATUS CHAR(1) NOT NULL, DATA_IN BIGINT NOT NULL, DATA_OUT BIGINT NOT NULL,"
              " DIALUP_DURATION INTEGER NOT NULL, PRIMARY KEY (UNIT, PEER, USER_NAME, STATUS));"
              "CREATE TABLE usage_block_sum AS SELECT * FROM usage_day_sum;"
              "CREATE TRIGGER usage_sum_insert AFTER INSERT ON usage BEGIN INSERT INTO usage_day_sum VALUES "
              "(0, NEW.USER_NAME, NEW.DAY, 'P', NEW.DATA_IN, NEW.DATA_OUT, 0); END;"
              "INSERT INTO usage (USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) VALUES ('bob', 45366, 12, 5, 6, 0)");
  }
  auto DB = TDiskDB::OpenDatabase(Name);
  TSQLiteLock L(*DB);
  DB->BeginTrans();
  DB->FlushData("bob", 45365, 12, 7, 8, 0, false);
  DB->CommitTrans();
  EXPECT_EQ(DB->GetUsage(rkDays, 45365, 45366).In, 12u);
  DB->FetchTable("SELECT SUM(ROW_COUNT) FROM usage_day_sum");
  EXPECT_EQ(DB->GetResultSet(1), "2");  // the rebuilt sums count the old row, the new trigger the new one
  DB->CloseTable();
}

TEST_F(DiskDBSchemaTest, SumsRebuiltWithoutTheRowCountAreRebuiltAtOpen) {
  // An earlier copy of the program rebuilds the sums without the count, which then takes its default.
  const std::string Name = Temp.File("recounted.db");
  TDiskDB::OpenDatabase(Name).reset();
  {
    TPlainDB P(Name);
    P.ExecSQL("INSERT INTO usage (USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) VALUES ('bob', 45366, 12, 5, 6, 0);"
              "DELETE FROM usage_day_sum; INSERT INTO usage_day_sum (PEER, USER_NAME, UNIT, STATUS, DATA_IN, DATA_OUT, "
              "DIALUP_DURATION) VALUES (0, 'bob', 45366, 'P', 5, 6, 0)");
  }
  auto DB = TDiskDB::OpenDatabase(Name);
  TSQLiteLock L(*DB);
  DB->FetchTable("SELECT SUM(ROW_COUNT) FROM usage_day_sum");
  EXPECT_EQ(DB->GetResultSet(1), "1");
  DB->CloseTable();
}

TEST_F(DiskDBSchemaTest, RowsWhoseSumsPassSixtyFourBitsStillOpen) {
  // As another program or an older copy may have left them.
  const std::string Name = Temp.File("huge.db");
  TDiskDB::OpenDatabase(Name).reset();
  {
    TPlainDB P(Name);
    // Each value is the largest signed 64-bit integer, and both fall on one day for one user.
    // SQLite's SUM() reports an error when an integer total leaves that range, so rebuilding the
    // sums has to cope with it.
    P.ExecSQL("INSERT INTO peer_usage (COMP_NAME, USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) VALUES "
              "('PC2', 'bob', 45366, 1, 9223372036854775807, 1, 0), ('PC2', 'bob', 45366, 2, 9223372036854775807, 1, 0);"
              "UPDATE usage_sum_state SET STALE = 1");
  }
  SetDiskDBWarning([](const std::string& W) { ADD_FAILURE() << W; });
  auto DB = TDiskDB::OpenDatabase(Name);
  SetDiskDBWarning(nullptr);
  // Needed because a fallback database would accept the flush and return the same 10 below.
  EXPECT_NE(DB->FileName(), ":memory:");
  TSQLiteLock L(*DB);
  DB->BeginTrans();
  DB->FlushData("alice", 45366, 3, 10, 20, 0, false);
  DB->CommitTrans();
  EXPECT_EQ(DB->GetUsage(rkDays, 45366, 45366).In, 10u);
}

TEST_F(DiskDBSchemaTest, RestoreTakesABackupWithAnotherPageSize) {
  // Files of older library versions use 1024-byte pages; the live file has the current size.
  const std::string Old = Temp.File("small-pages.db");
  { TPlainDB P(Old); P.ExecSQL("PRAGMA page_size = 1024; VACUUM"); }
  MakeOldFile(Old, 2);
  auto DB = TDiskDB::OpenDatabase(Temp.File("live.db"));
  TSQLiteLock L(*DB);
  // With equal page sizes the restore would prove nothing.
  ASSERT_NE(Scalar(*DB, "PRAGMA page_size"), "1024");
  DB->RestoreBackup(Old);
  EXPECT_EQ(Scalar(*DB, "SELECT COUNT(*) FROM usage"), "3");
  // SQLite does not change the page size of a database while it is in WAL mode, so the journal
  // mode is checked as well: it has to be wal again once the restore is done.
  EXPECT_EQ(Scalar(*DB, "PRAGMA journal_mode"), "wal");
}
