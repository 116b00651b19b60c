// The schema of the usage database and its upgrades from every older version.
#include <utility>

#include "engine/DiskDB.h"
#include "engine/Settings.h"

namespace {

// Shared by the hourly usage table, its later copy with row ids and peer_usage, so a change here
// alters what several upgrade steps build. It has no key and no trailing comma; each table appends
// its own ending.
constexpr const char* UsageV1Columns =
    "USER_NAME VARCHAR(64) NOT NULL, DAY INTEGER NOT NULL, "
    "HOUR INTEGER DEFAULT 0 NOT NULL CHECK (HOUR BETWEEN 0 AND 23), "
    "DATA_IN BIGINT NOT NULL, DATA_OUT BIGINT NOT NULL, DIALUP_DURATION INTEGER NOT NULL";

// The weekday (0 Sunday, as strftime's %w) of a day number counted from 1899-12-30, a Saturday.
// Plain arithmetic, so the views stay cheap on years of hourly rows.
constexpr const char* WeekDayOfDay = "(((u.DAY % 7) + 13) % 7)";

// WeekDayOfDay names the alias u, so Source must keep that alias. Day 0 gives (0 + 13) % 7 = 6,
// Saturday, and day 1 gives 14 % 7 = 0, Sunday. The inner join leaves out usage rows whose weekday
// and hour have no entry in the hour table.
std::string StatusView(const std::string& Name, const std::string& Source) {
  return "CREATE VIEW " + Name + " AS SELECT u.*, h.STATUS FROM " + Source +
         " u INNER JOIN hour h ON h.WEEK_DAY = " + WeekDayOfDay + " AND h.HOUR_DAY = u.HOUR";
}

}  // namespace

uint32_t TDiskDB::BuildPeakHourMask() {
  // An hour outside 0 to 23 gives no bit; shifting a 32-bit value by a negative count or by 32 and
  // more would be undefined.
  const auto Bit = [](int Hour) { return Hour >= 0 && Hour <= 23 ? uint32_t{1} << Hour : 0u; };
  uint32_t Mask = 0;
  // From 22 to 2 sets bits 22, 23, 0, 1 and 2, the mask 0xC00007. Equal ends take the other branch
  // and set that single hour.
  if (PeakHourTo < PeakHourFrom) {
    for (int H = PeakHourFrom; H <= 23; ++H) Mask |= Bit(H);
    for (int H = 0; H <= PeakHourTo; ++H) Mask |= Bit(H);
  } else {
    for (int H = PeakHourFrom; H <= PeakHourTo; ++H) Mask |= Bit(H);
  }
  return Mask;
}

// The views are derived objects: made again whenever their text is not the current one (at the
// first open of an older file, and around the table swaps of an upgrade, which fail while a view
// names the table), and otherwise left alone, so an open of a current file writes nothing.
void TDiskDB::CreateViews() {
  // A peer's user appears in total_usage as computer, backslash, user, so equal user names on
  // different computers stay apart from each other and from the local ones.
  const std::pair<const char*, std::string> Views[] = {
      {"total_usage",
       "CREATE VIEW total_usage AS SELECT USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION FROM usage "
       "UNION ALL SELECT COMP_NAME || '\\' || USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION "
       "FROM peer_usage"},
      {"usage_with_status", StatusView("usage_with_status", "usage")},
      {"total_usage_with_status", StatusView("total_usage_with_status", "total_usage")},
  };
  bool Current = true;
  for (const auto& [Name, SQL] : Views) {
    OpenQuery("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?");
    SetParamAsString(1, Name);
    // SQLite keeps the text of the CREATE statement, which is what makes this comparison work.
    // Write the texts above without a closing semicolon or IF NOT EXISTS: SQLite does not store
    // those, so the views would look outdated and be rebuilt at each open.
    Current = Current && Next() && GetFieldAsString(0) == SQL;
    FreeQuery();
  }
  if (Current) return;
  ExecSQL("DROP VIEW IF EXISTS total_usage_with_status; DROP VIEW IF EXISTS usage_with_status;"
          "DROP VIEW IF EXISTS total_usage");
  for (const auto& [Name, SQL] : Views) ExecSQL(SQL);
}

void TDiskDB::CreateHourMap() {
  ExecSQL(
      "CREATE TABLE IF NOT EXISTS hour (WEEK_DAY INTEGER NOT NULL CHECK (WEEK_DAY BETWEEN 0 AND 6), "
      "HOUR_DAY INTEGER NOT NULL CHECK (HOUR_DAY BETWEEN 0 AND 23), "
      "STATUS CHAR(1) NOT NULL CHECK (STATUS IN ('P', 'N', 'I')), PRIMARY KEY (WEEK_DAY, HOUR_DAY))");
  const uint32_t Mask = BuildPeakHourMask();
  // OR IGNORE keeps the status of hours already in the map; only missing ones of the 7 * 24 = 168
  // get their value from the mask.
  OpenQuery("INSERT OR IGNORE INTO hour (WEEK_DAY, HOUR_DAY, STATUS) VALUES (?, ?, ?)");
  for (int Day = 0; Day <= 6; ++Day)
    for (int Hour = 0; Hour <= 23; ++Hour) {
      SetParamAsInt(1, Day);
      SetParamAsInt(2, Hour);
      SetParamAsString(3, Mask & (uint32_t{1} << Hour) ? "P" : "N");
      Exec();
    }
  FreeQuery();
}

// Each step raises Version, so the next one follows in the same call: a version 2 file passes
// through 3 and 4 to 5, and a new file, at version 0, walks the whole ladder over empty tables. A
// new step belongs after the last one, together with a higher DiskDBVersion. The caller holds the
// transaction, so a failed step undoes the ones before it.
void TDiskDB::UpgradeSchema(int Version) {
  // The oldest layout, for a new file. Where usage already exists in a later layout, IF NOT EXISTS
  // leaves it alone.
  ExecSQL(
      "CREATE TABLE IF NOT EXISTS usage (USER_NAME VARCHAR(64) NOT NULL, DAY INTEGER NOT NULL, "
      "DATA_IN BIGINT NOT NULL, DATA_OUT BIGINT NOT NULL, DIALUP_DURATION INTEGER NOT NULL, "
      "PRIMARY KEY (USER_NAME, DAY));"
      "CREATE INDEX IF NOT EXISTS IDX_USAGE_DAY ON usage (DAY);"
      "CREATE TABLE IF NOT EXISTS dialup (CONN_NAME VARCHAR(256) NOT NULL, SINCE DATETIME NOT NULL, "
      "DURATION INTEGER NOT NULL, DATA_IN BIGINT NOT NULL, DATA_OUT BIGINT NOT NULL)");
  if (Version == 0) {  // daily rows become the hour-0 rows of their days
    // The INSERT does not name HOUR, so the column default of 0 applies.
    ExecSQL(std::string("CREATE TABLE temp (") + UsageV1Columns + ", PRIMARY KEY (USER_NAME, DAY, HOUR));" +
            "INSERT INTO temp (USER_NAME, DAY, DATA_IN, DATA_OUT, DIALUP_DURATION) "
            "SELECT USER_NAME, DAY, DATA_IN, DATA_OUT, DIALUP_DURATION FROM usage;"
            "DROP TABLE usage; ALTER TABLE temp RENAME TO usage;"
            "CREATE INDEX IDX_USAGE_HOUR ON usage (HOUR); CREATE INDEX IDX_USAGE_DAY ON usage (DAY);");
    SetVersion(Version = 1);
  }
  // Outside the version steps, so it is there for each later step and for total_usage, which reads
  // it.
  ExecSQL(std::string("CREATE TABLE IF NOT EXISTS peer_usage (COMP_NAME VARCHAR(64) NOT NULL, ") +
          UsageV1Columns + ", PRIMARY KEY (COMP_NAME, USER_NAME, DAY, HOUR))");
  if (Version == 1) {  // the peak-hour map
    CreateHourMap();
    SetVersion(Version = 2);
  }
  if (Version == 2) {
    ExecSQL(
        "CREATE TABLE IF NOT EXISTS application (USER_NAME TEXT NOT NULL, IMAGE_NAME TEXT, "
        "DATA_IN BIGINT NOT NULL, DATA_OUT BIGINT NOT NULL, LAST_USED DATETIME, "
        "PRIMARY KEY (USER_NAME, IMAGE_NAME));"
        "CREATE TABLE IF NOT EXISTS event (EVENT_DATE DATETIME NOT NULL, EVENT_TYPE CHAR(1) NOT NULL)");
    SetVersion(Version = 3);
  }
  if (Version == 3) {  // application names in a table of their own, application rows by day
    // USERNOCASE is not one of SQLite's built-in collations, so it must be registered on the
    // connection before this runs. Names it treats as equal share one appname row. The old totals
    // were not split by day, so they are all dated today, and a row without a name keeps a null
    // IMAGE_ID.
    ExecSQL(
        "CREATE TABLE appname (ID INTEGER PRIMARY KEY NOT NULL, IMAGE_NAME TEXT NOT NULL COLLATE USERNOCASE);"
        "CREATE UNIQUE INDEX uniqueappname ON appname (IMAGE_NAME);"
        "INSERT OR IGNORE INTO appname (IMAGE_NAME) SELECT DISTINCT IMAGE_NAME COLLATE USERNOCASE "
        "FROM application WHERE IMAGE_NAME IS NOT NULL;"
        "CREATE TABLE application2 (USER_NAME TEXT NOT NULL, IMAGE_ID INTEGER, DATA_IN BIGINT NOT NULL, "
        "DATA_OUT BIGINT NOT NULL, DAY DATETIME NOT NULL, PRIMARY KEY (USER_NAME, IMAGE_ID, DAY));"
        "INSERT OR IGNORE INTO application2 (USER_NAME, IMAGE_ID, DATA_IN, DATA_OUT, DAY) "
        "SELECT a.USER_NAME, (SELECT n.ID FROM appname n WHERE n.IMAGE_NAME = a.IMAGE_NAME), "
        "a.DATA_IN, a.DATA_OUT, date('now', 'localtime') FROM application a;"
        "DROP TABLE application; ALTER TABLE application2 RENAME TO application;"
        "CREATE INDEX applicationbyday ON application (DAY)");
    SetVersion(Version = 4);
  }
  if (Version == 4) {  // row ids for per-application data
    // The null ID lets SQLite number the copied rows. The unique index takes over from the old
    // primary key, and FlushData's INSERT OR REPLACE depends on it to find the row to replace.
    // Application totals are kept by day but usage by hour, so each goes to the lowest ID of that
    // user's day, where day 45000 matches '2023-03-15'. Without such a row USAGE_ID would be null,
    // and OR IGNORE skips the entry.
    ExecSQL(
        "DROP VIEW IF EXISTS total_usage_with_status; DROP VIEW IF EXISTS usage_with_status;"
        "DROP VIEW IF EXISTS total_usage;" +
        std::string("CREATE TABLE usage1 (ID INTEGER PRIMARY KEY, ") + UsageV1Columns + ");" +
        "INSERT INTO usage1 (ID, USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) "
        "SELECT NULL, USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION FROM usage;"
        "DROP TABLE usage; ALTER TABLE usage1 RENAME TO usage;"
        "CREATE INDEX IDX_USAGE_DAY ON usage (DAY); CREATE INDEX IDX_USAGE_HOUR ON usage (HOUR);"
        "CREATE UNIQUE INDEX IDX_USAGE_NAME_DAY_HOUR ON usage (USER_NAME, DAY, HOUR);"
        "CREATE TABLE appusage (USAGE_ID INTEGER NOT NULL, IMAGE_ID INTEGER, DATA_IN BIGINT NOT NULL, "
        "DATA_OUT BIGINT NOT NULL, PRIMARY KEY (USAGE_ID, IMAGE_ID), "
        "FOREIGN KEY (USAGE_ID) REFERENCES usage(ID) ON UPDATE CASCADE ON DELETE CASCADE, "
        "FOREIGN KEY (IMAGE_ID) REFERENCES appname(ID) ON UPDATE CASCADE ON DELETE CASCADE);"
        "INSERT OR IGNORE INTO appusage (USAGE_ID, IMAGE_ID, DATA_IN, DATA_OUT) "
        "SELECT (SELECT u.ID FROM usage u WHERE u.USER_NAME = a.USER_NAME "
        "AND date('1899-12-30', '+' || u.DAY || ' days') = a.DAY ORDER BY u.ID LIMIT 1), "
        "a.IMAGE_ID, a.DATA_IN, a.DATA_OUT FROM application a;"
        "DROP TABLE application;"
        "CREATE VIEW appusage_with_status AS SELECT u.USER_NAME, u.DAY, u.HOUR, n.IMAGE_NAME, "
        "a.DATA_IN, a.DATA_OUT, h.STATUS FROM usage u INNER JOIN appusage a ON u.ID = a.USAGE_ID "
        "LEFT JOIN appname n ON n.ID = a.IMAGE_ID INNER JOIN hour h ON h.WEEK_DAY = " +
        WeekDayOfDay + " AND h.HOUR_DAY = u.HOUR");
    SetVersion(Version = 5);
  }
  // The views of older versions reach here too; a file of a later version is left as it is.
  if (Version == DiskDBVersion) {
    // Runs at each open of a current file, not just after an upgrade, so a changed view text
    // reaches existing files without a new version number.
    CreateViews();
    // Peer rows are summed by day as often as the own ones.
    ExecSQL("CREATE INDEX IF NOT EXISTS IDX_PEER_USAGE_DAY ON peer_usage (DAY)");
    CreateSummary();
  }
}

void TDiskDB::AfterOpen() {
  TSQLiteLock Guard(*this);
  SetBusyTimeout(BusyTimeoutMs);
  ExecSQL("PRAGMA temp_store = 2; PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
          // the summary triggers must also see the rows that REPLACE deletes
          "PRAGMA recursive_triggers = ON");
  FSummary = false;
  const int Version = GetVersion();
  if (Version > DiskDBVersion) return;
  BeginTrans();
  try {
    UpgradeSchema(Version);
    CommitTrans();
  } catch (...) {
    if (QueryOpen()) FreeQuery();
    RollbackTrans();
    throw;
  }
}

void TDiskDB::CheckBackup(TSQLiteDB& Source) {
  Source.FetchTable("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'usage'");
  const bool HasUsage = Source.GetResultSet(1) == "1";
  Source.CloseTable();
  if (!HasUsage) throw ESQLiteException("TDiskDB: the file holds no usage data");
  if (Source.GetVersion() > DiskDBVersion)
    throw ESQLiteException("TDiskDB: the file was written by a newer version of the program");
  // Rows of days that the period sums would read as today, or earlier: no meter wrote them.
  for (const char* Table : {"usage", "peer_usage"}) {
    Source.OpenQuery("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    Source.SetParamAsString(1, Table);
    Source.Next();
    const bool Exists = Source.GetFieldAsInt(0) == 1;
    Source.FreeQuery();
    if (!Exists) continue;
    Source.OpenQuery(std::string("SELECT EXISTS (SELECT * FROM ") + Table + " WHERE DAY < ?)");
    Source.SetParamAsInt(1, FirstUsageRowDay);
    Source.Next();
    const bool Undated = Source.GetFieldAsInt(0) != 0;
    Source.FreeQuery();
    if (Undated) throw ESQLiteException("TDiskDB: the file holds usage rows dated before 31 December 1899");
  }
}
