// Sums of the usage rows per day and per block of 32 days, by user and hour status, kept by triggers so
// that long period sums read a few thousand rows instead of years of hourly ones. The tables are
// derived data: made at open, checked against the rows, and rebuilt whenever they could be wrong.
#include <string>

#include "engine/DiskDB.h"

namespace {

// The status of a row's hour in the map; '-' for an hour the map lacks, which never counts.
std::string StatusOf(const std::string& Row) {
  return "COALESCE((SELECT STATUS FROM hour WHERE WEEK_DAY = (((" + Row + ".DAY % 7) + 13) % 7) AND HOUR_DAY = " +
         Row + ".HOUR), '-')";
}

std::string UserOf(bool Peer, const std::string& Row) {
  return Peer ? Row + ".COMP_NAME || '\\' || " + Row + ".USER_NAME" : Row + ".USER_NAME";
}

// Adds the values of a row (Sign "+") or takes them away ("-") in both summary tables.
std::string Apply(bool Peer, const std::string& Row, const char* Sign) {
  std::string SQL;
  const std::pair<const char*, std::string> Levels[] = {{"usage_day_sum", Row + ".DAY"},
                                                        {"usage_block_sum", Row + ".DAY >> 5"}};
  for (const auto& [Table, Key] : Levels)
    SQL += std::string("INSERT INTO ") + Table +
           " (PEER, USER_NAME, UNIT, STATUS, DATA_IN, DATA_OUT, DIALUP_DURATION, ROW_COUNT) VALUES (" +
           (Peer ? "1, " : "0, ") + UserOf(Peer, Row) + ", " + Key + ", " + StatusOf(Row) + ", " + Sign + Row +
           ".DATA_IN, " + Sign + Row + ".DATA_OUT, " + Sign + Row + ".DIALUP_DURATION, " + Sign +
           "1) ON CONFLICT (UNIT, PEER, USER_NAME, STATUS) DO UPDATE SET "
           "DATA_IN = DATA_IN + excluded.DATA_IN, DATA_OUT = DATA_OUT + excluded.DATA_OUT, "
           "DIALUP_DURATION = DIALUP_DURATION + excluded.DIALUP_DURATION, ROW_COUNT = ROW_COUNT + excluded.ROW_COUNT;";
  return SQL;
}

std::string Triggers(bool Peer) {
  const std::string Table = Peer ? "peer_usage" : "usage";
  return "CREATE TRIGGER IF NOT EXISTS " + Table + "_sum_insert AFTER INSERT ON " + Table + " BEGIN " +
         Apply(Peer, "NEW", "") + " END;" + "CREATE TRIGGER IF NOT EXISTS " + Table + "_sum_delete AFTER DELETE ON " +
         Table + " BEGIN " + Apply(Peer, "OLD", "-") + " END;" + "CREATE TRIGGER IF NOT EXISTS " + Table +
         "_sum_update AFTER UPDATE ON " + Table + " BEGIN " + Apply(Peer, "OLD", "-") + Apply(Peer, "NEW", "") +
         " END;";
}

// The row count has a default, so that an earlier copy of the program that rebuilds the sums without it
// leaves counts that the check at the next open finds wrong, instead of failing.
std::string SummaryTable(const char* Name) {
  return std::string("CREATE TABLE IF NOT EXISTS ") + Name +
         " (PEER INTEGER NOT NULL, USER_NAME VARCHAR(64) NOT NULL, UNIT INTEGER NOT NULL, STATUS CHAR(1) NOT NULL, "
         "DATA_IN BIGINT NOT NULL, DATA_OUT BIGINT NOT NULL, DIALUP_DURATION INTEGER NOT NULL, "
         "ROW_COUNT INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (UNIT, PEER, USER_NAME, STATUS)) WITHOUT ROWID;";
}

// Tables of an older layout (without the row count, in row-id order) go with their triggers; they are
// derived data.
void DropOldSummary(TDiskDB& DB) {
  DB.OpenQuery("SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'usage_day_sum' "
               "AND sql NOT LIKE '%ROW_COUNT%WITHOUT ROWID')");
  const bool Old = DB.Next() && DB.GetFieldAsInt(0) != 0;
  DB.FreeQuery();
  if (!Old) return;
  std::string SQL = "DROP TABLE usage_day_sum; DROP TABLE IF EXISTS usage_block_sum;";
  for (const char* Table : {"usage", "peer_usage"})
    for (const char* Op : {"insert", "delete", "update"})
      SQL += std::string("DROP TRIGGER IF EXISTS ") + Table + "_sum_" + Op + ";";
  DB.ExecSQL(SQL);
}

}  // namespace

void TDiskDB::CreateSummary() {
  DropOldSummary(*this);
  ExecSQL(SummaryTable("usage_day_sum") + SummaryTable("usage_block_sum") +
          "CREATE TABLE IF NOT EXISTS usage_sum_state (STALE INTEGER NOT NULL);"
          "INSERT INTO usage_sum_state SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM usage_sum_state);" +
          Triggers(false) + Triggers(true));
  // A change of the hour map changes the status of past rows: the sums are rebuilt before their next use.
  for (const char* Op : {"INSERT", "UPDATE", "DELETE"})
    ExecSQL(std::string("CREATE TRIGGER IF NOT EXISTS hour_sum_") + Op + " AFTER " + Op +
            " ON hour BEGIN UPDATE usage_sum_state SET STALE = 1; END");
  FSummary = true;
  if (!SummaryStale() && SummaryMatchesRows()) return;
  RebuildSummary();
}

bool TDiskDB::SummaryStale() {
  OpenQuery("SELECT MAX(STALE) FROM usage_sum_state");
  const bool Stale = !Next() || GetFieldIsNull(0) || GetFieldAsInt(0) != 0;
  FreeQuery();
  return Stale;
}

// Writers that ran without the triggers' settings (another program on the file) leave the sums behind
// the rows; the totals of both sides tell.
bool TDiskDB::SummaryMatchesRows() {
  const auto Totals = [](const std::string& From, const char* Rows) {
    // TOTAL, not SUM: a sum beyond 64 bits must not keep the file from opening.
    return "(SELECT TOTAL(DATA_IN) || '/' || TOTAL(DATA_OUT) || '/' || TOTAL(DIALUP_DURATION) || '/' || " +
           std::string(Rows) + " FROM " + From + ")";
  };
  const char* Summed = "TOTAL(ROW_COUNT)";
  FetchTable("SELECT " + Totals("usage", "CAST(COUNT(*) AS REAL)") + " || '|' || " +
             Totals("peer_usage", "CAST(COUNT(*) AS REAL)") + ", " + Totals("usage_day_sum WHERE PEER = 0", Summed) +
             " || '|' || " + Totals("usage_day_sum WHERE PEER = 1", Summed) + ", " +
             Totals("usage_block_sum WHERE PEER = 0", Summed) + " || '|' || " +
             Totals("usage_block_sum WHERE PEER = 1", Summed));
  const bool Match = GetResultSet(3) == GetResultSet(4) && GetResultSet(3) == GetResultSet(5);
  CloseTable();
  return Match;
}

// TOTAL sums as a float, so that no sum fails; the integer columns keep every exact one as an integer.
void TDiskDB::RebuildSummary() {
  std::string SQL = "DELETE FROM usage_day_sum; DELETE FROM usage_block_sum;";
  for (const bool Peer : {false, true})
    SQL += std::string("INSERT INTO usage_day_sum (PEER, USER_NAME, UNIT, STATUS, DATA_IN, DATA_OUT, "
                       "DIALUP_DURATION, ROW_COUNT) SELECT ") +
           (Peer ? "1" : "0") + ", " + UserOf(Peer, "u") + ", u.DAY, " + StatusOf("u") +
           ", TOTAL(u.DATA_IN), TOTAL(u.DATA_OUT), TOTAL(u.DIALUP_DURATION), COUNT(*) FROM " +
           (Peer ? "peer_usage" : "usage") + " u GROUP BY 2, 3, 4;";
  SQL +=
      "INSERT INTO usage_block_sum (PEER, USER_NAME, UNIT, STATUS, DATA_IN, DATA_OUT, DIALUP_DURATION, ROW_COUNT) "
      "SELECT PEER, USER_NAME, UNIT >> 5, STATUS, TOTAL(DATA_IN), TOTAL(DATA_OUT), TOTAL(DIALUP_DURATION), "
      "SUM(ROW_COUNT) FROM usage_day_sum GROUP BY PEER, USER_NAME, UNIT >> 5, STATUS;"
      "UPDATE usage_sum_state SET STALE = 0";
  ExecSQL(SQL);
}

bool TDiskDB::SummaryReady() {
  if (!FSummary || !SummaryStale()) return FSummary;
  const bool Own = !InTransaction();
  if (Own) BeginTrans();
  try {
    RebuildSummary();
    if (Own) CommitTrans();
  } catch (...) {
    if (Own) RollbackTrans();
    throw;
  }
  return true;
}
