#include <gtest/gtest.h>

#include "../common/TempFolder.h"
#include "shell/DiskDBTotals.h"

// The tick's calls reach the database's pending totals, each under the lock they require.
TEST(DiskDBTotals, PendingBytesReachTheUsageTableAtTheFlush) {
  for (bool Brief : {false, true}) {
    SCOPED_TRACE(Brief ? "brief" : "waiting");
    TDiskDB DB(":memory:");
    DB.Open();
    TDiskDBTotals Totals(DB);
    Totals.AddTraffic(1000, 300, 1, true);
    Totals.AddTraffic(24, 0, 0, true);
    EXPECT_NO_THROW(Totals.GetCurrentHourStatus());
    Totals.FlushUsage(Brief);
    TSQLiteLock Lock(DB);
    EXPECT_EQ(DB.PendingIn(), 0u);
    DB.FetchTable("SELECT SUM(DATA_IN), SUM(DATA_OUT), SUM(DIALUP_DURATION) FROM usage");
    EXPECT_EQ(DB.GetResultSet(3), "1024");
    EXPECT_EQ(DB.GetResultSet(4), "300");
    EXPECT_EQ(DB.GetResultSet(5), "1");
    DB.CloseTable();
    EXPECT_EQ(DB.SessionIn, 1024u);
  }
}

namespace {

class TOtherConnection : public TSQLiteDB {
public:
  explicit TOtherConnection(std::string FileName) : TSQLiteDB(std::move(FileName), false) { Open(); }

protected:
  void AfterOpen() override {}
};

}  // namespace

// At shutdown the flush must land: while another process writes it waits in brief steps, the caller's
// messages handled between them, and writes everything once the file is free.
TEST(DiskDBTotals, TheWaitingFlushHandsOverBetweenAttempts) {
  TTempFolder Temp;
  TDiskDB DB(Temp.File("usage.db"));
  DB.Open();
  TOtherConnection Other(DB.FileName());
  int Calls = 0;
  TDiskDBTotals Totals(DB, [&] {
    if (++Calls == 2) Other.ExecSQL("COMMIT");
  });
  Totals.AddTraffic(1000, 300, 0, true);
  Other.ExecSQL("BEGIN IMMEDIATE");
  Totals.FlushUsage(true);  // the tick's: kept for later
  EXPECT_EQ(Calls, 0);
  Totals.FlushUsage(false);
  EXPECT_EQ(Calls, 2);
  TSQLiteLock Lock(DB);
  EXPECT_EQ(DB.PendingIn(), 0u);
  DB.FetchTable("SELECT SUM(DATA_IN) FROM usage");
  EXPECT_EQ(DB.GetResultSet(1), "1000");
  DB.CloseTable();
}
