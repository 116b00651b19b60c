/*
 * Checks that a restore brings back rows and settings from a backup, and that a file it cannot use
 * changes nothing. Both tests keep the usage rows as one string and compare it after the restore.
 */
#include "stats/UsageBackup.h"

#include <fstream>

#include "StatsDBFixture.h"
#include "engine/ConfigStore.h"
#include "stats/UsageRestore.h"

namespace {

using UsageBackupTest = StatsDBTest;

TEST_F(UsageBackupTest, ARestoredBackupBringsBackItsRowsAndSettings) {
  Usage("alice", Friday, 1, 10, 1);
  ShowTotalOnTop = true;
  SaveConfig(csTable, "German");
  const std::string Saved = Rows();
  const std::string File = Temp.File("copy.DB");
  BackupUsage(*DB, File);

  Usage("bob", Friday, 2, 20, 2);
  ShowTotalOnTop = false;
  SaveConfig(csTable, "");
  {
    TSQLiteLock L(*DB);
    // This traffic is in no row yet. The restore has to drop it, or it could be added to the
    // restored rows later.
    DB->AddTraffic(9, 9, 0, true);
  }
  // The result is the table name that was saved when the backup was made.
  EXPECT_EQ(RestoreUsage(*DB, File), "German");
  EXPECT_EQ(Rows(), Saved);
  EXPECT_TRUE(ShowTotalOnTop);
  EXPECT_EQ(DB->PendingIn(), 0u);
}

TEST_F(UsageBackupTest, ABadBackupLeavesEverythingAsItWas) {
  Usage("alice", Friday, 1, 10, 1);
  {
    TSQLiteLock L(*DB);
    DB->AddTraffic(9, 9, 0, true);
  }
  const std::string Before = Rows();
  std::ofstream(Temp.File("junk.DB"), std::ios::binary) << "not a database at all, just some text";
  TDiskDB Other(Temp.File("other.DB"));
  Other.Open();
  {
    TSQLiteLock L(Other);
    // Leaves a real database without its usage table, so it opens well and must be refused for its
    // content.
    Other.ExecSQL("DROP VIEW IF EXISTS total_usage_with_status; DROP VIEW IF EXISTS usage_with_status;"
                  "DROP VIEW IF EXISTS total_usage; DROP TABLE usage");
  }
  for (const char* Name : {"junk.DB", "missing.DB", "other.DB"}) {
    EXPECT_THROW(RestoreUsage(*DB, Temp.File(Name)), Exception) << Name;
    EXPECT_EQ(Rows(), Before) << Name;
    EXPECT_EQ(DB->PendingIn(), 9u) << Name;
  }
  // The database's own file is refused as a target, as the copy would overwrite its source.
  EXPECT_THROW(BackupUsage(*DB, DB->FileName()), Exception);
  EXPECT_EQ(Rows(), Before);
}

}  // namespace
