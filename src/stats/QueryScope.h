#pragma once
// Holds the database lock and frees the prepared query at the end of a scope, also on failure.
#include "common/SQLiteDB.h"

class TQueryScope {
public:
  explicit TQueryScope(TSQLiteDB& DB) : FDB(DB), FLock(DB) {}
  ~TQueryScope() {
    if (FDB.QueryOpen()) FDB.FreeQuery();
  }
  TQueryScope(const TQueryScope&) = delete;
  TQueryScope& operator=(const TQueryScope&) = delete;

private:
  TSQLiteDB& FDB;
  TSQLiteLock FLock;
};
