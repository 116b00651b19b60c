#include <gtest/gtest.h>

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
