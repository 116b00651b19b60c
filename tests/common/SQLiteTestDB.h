#pragma once
// A bare connection for tests: no set-up of its own, and a one-value query helper.
#include <string>

#include "common/SQLiteDB.h"

class TPlainDB : public TSQLiteDB {
public:
  explicit TPlainDB(const std::string& FileName) : TSQLiteDB(FileName, false) { Open(); }

protected:
  void AfterOpen() override {}
};

// The first cell of the first row, or empty when there is none.
inline std::string Scalar(TSQLiteDB& DB, const std::string& SQL) {
  DB.FetchTable(SQL);
  std::string V = DB.GetResultSet(1);
  DB.CloseTable();
  return V;
}
