#pragma once
// Synthetic usage data for tests and the benchmark, and the period sum written the plain way: views
// that compute each row's weekday with strftime and a range test on the hour index, for comparison
// with the database's own sums.
#include <cstdint>
#include <random>
#include <string>

#include "engine/DiskDB.h"

namespace usagefixture {

// Fills `usage` with an hourly row of LocalUser and `peer_usage` with one of each of Peers, for
// every hour of the days FirstDay to LastDay, and marks a few hours of the map ignored.
inline void Generate(TDiskDB& DB, const std::string& LocalUser, int Peers, int32_t FirstDay, int32_t LastDay,
                     uint32_t Seed = 7) {
  TSQLiteLock L(DB);
  std::mt19937_64 Rng(Seed);
  DB.BeginTrans();
  DB.ExecSQL("UPDATE hour SET STATUS = 'I' WHERE (WEEK_DAY = 0 AND HOUR_DAY IN (3, 4)) OR (WEEK_DAY = 3 AND HOUR_DAY = 12)");
  DB.OpenQuery("INSERT INTO usage (USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) VALUES (?, ?, ?, ?, ?, ?)");
  for (int32_t Day = FirstDay; Day <= LastDay; ++Day)
    for (int Hour = 0; Hour < 24; ++Hour) {
      DB.SetParamAsString(1, LocalUser);
      DB.SetParamAsInt(2, Day);
      DB.SetParamAsInt(3, Hour);
      DB.SetParamAsInt64(4, static_cast<int64_t>(Rng() % 500000000));
      DB.SetParamAsInt64(5, static_cast<int64_t>(Rng() % 50000000));
      DB.SetParamAsInt(6, static_cast<int32_t>(Rng() % 3600));
      DB.Exec();
    }
  DB.OpenQuery(
      "INSERT INTO peer_usage (COMP_NAME, USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) "
      "VALUES (?, ?, ?, ?, ?, ?, 0)");
  for (int P = 0; P < Peers; ++P)
    for (int32_t Day = FirstDay; Day <= LastDay; ++Day)
      for (int Hour = 0; Hour < 24; ++Hour) {
        DB.SetParamAsString(1, "PC" + std::to_string(P));
        DB.SetParamAsString(2, "user" + std::to_string(P));
        DB.SetParamAsInt(3, Day);
        DB.SetParamAsInt(4, Hour);
        DB.SetParamAsInt64(5, static_cast<int64_t>(Rng() % 500000000));
        DB.SetParamAsInt64(6, static_cast<int64_t>(Rng() % 50000000));
        DB.Exec();
      }
  DB.FreeQuery();
  DB.CommitTrans();
}

// The views with the weekday by strftime, beside the database's own.
inline void CreatePlainViews(TDiskDB& DB) {
  TSQLiteLock L(DB);
  DB.ExecSQL(
      "DROP VIEW IF EXISTS plain_usage_with_status; DROP VIEW IF EXISTS plain_total_usage_with_status;"
      "CREATE VIEW plain_usage_with_status AS SELECT u.*, h.STATUS FROM usage u INNER JOIN hour h "
      "ON h.WEEK_DAY = strftime('%w', julianday('1899-12-30') + u.DAY) AND h.HOUR_DAY = u.HOUR;"
      "CREATE VIEW plain_total_usage_with_status AS SELECT u.*, h.STATUS FROM total_usage u INNER JOIN hour h "
      "ON h.WEEK_DAY = strftime('%w', julianday('1899-12-30') + u.DAY) AND h.HOUR_DAY = u.HOUR");
}

struct TPlainSum {
  int64_t In = 0, Out = 0, Dialup = 0;
};

// No range line at all: every row.
constexpr uint8_t rkEverything = 255;

// The statement built line by line in the plain form (range test on DAY * 24 + HOUR, no day bound).
inline std::string PlainSQL(bool Total, uint8_t RangeKind, int32_t From, int32_t To, uint8_t StatusFilter,
                            const std::string& User) {
  std::string SQL =
      "SELECT COALESCE(SUM(DATA_IN), 0),\nCOALESCE(SUM(DATA_OUT), 0),\nCOALESCE(SUM(DIALUP_DURATION), 0)\nFROM ";
  SQL += Total ? "plain_total_usage_with_status" : "plain_usage_with_status";
  SQL += "\nWHERE STATUS <> 'I'";
  if (RangeKind == rkHours)
    SQL += "\nAND (DAY * 24 + HOUR) BETWEEN " + std::to_string(From) + " AND " + std::to_string(To);
  else if (RangeKind == rkDays && From == To)
    SQL += "\nAND DAY = " + std::to_string(From);
  else if (RangeKind == rkDays)
    SQL += "\nAND DAY BETWEEN " + std::to_string(From) + " AND " + std::to_string(To);
  if (StatusFilter == sfOnPeak) SQL += "\nAND STATUS = 'P'";
  if (StatusFilter == sfOffPeak) SQL += "\nAND STATUS = 'N'";
  if (!User.empty()) SQL += "\nAND USER_NAME = " + QuoteSQL(User);
  return SQL;
}

inline TPlainSum PlainSum(TDiskDB& DB, bool Total, uint8_t RangeKind, int32_t From, int32_t To,
                          uint8_t StatusFilter, const std::string& User) {
  TSQLiteLock L(DB);
  DB.FetchTable(PlainSQL(Total, RangeKind, From, To, StatusFilter, User));
  TPlainSum S{std::stoll(DB.GetResultSet(3)), std::stoll(DB.GetResultSet(4)), std::stoll(DB.GetResultSet(5))};
  DB.CloseTable();
  return S;
}

}  // namespace usagefixture
