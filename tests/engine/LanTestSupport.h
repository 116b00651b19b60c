#pragma once
// Reading a usage database back in the LAN exchange tests.
#include <string>

#include "engine/DiskDB.h"

namespace lantest {

// The first cell of a query's result; empty when it has no row.
inline std::string FirstCell(TDiskDB& DB, const std::string& SQL) {
  TSQLiteLock L(DB);
  DB.FetchTable(SQL);
  std::string S = DB.GetResultSet(1);
  DB.CloseTable();
  return S;
}

// "computer:user:day:hour:in:out[:dialup]" of every peer row, in order, separated by spaces.
inline std::string PeerRows(TDiskDB& DB, bool WithDialup = false) {
  return FirstCell(DB, std::string("SELECT group_concat(r, ' ') FROM (SELECT COMP_NAME || ':' || USER_NAME || ':' || "
                                   "DAY || ':' || HOUR || ':' || DATA_IN || ':' || DATA_OUT") +
                           (WithDialup ? " || ':' || DIALUP_DURATION" : "") + " AS r FROM peer_usage ORDER BY 1)");
}

}  // namespace lantest
