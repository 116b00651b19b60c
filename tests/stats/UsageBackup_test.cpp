#include "stats/UsageBackup.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "StatsDBFixture.h"
#include "engine/ConfigStore.h"
#include "engine/SNMPAuthInfo.h"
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
    DB->AddTraffic(9, 9, 0, true);
  }
  EXPECT_EQ(RestoreUsage(*DB, File), "German");
  EXPECT_EQ(Rows(), Saved);
  EXPECT_TRUE(ShowTotalOnTop);
  EXPECT_EQ(DB->PendingIn(), 0u);
  // The copy of the replaced data does not stay beside the database.
  EXPECT_FALSE(std::filesystem::exists(DB->FileName() + ".before-restore"));
}

TEST_F(UsageBackupTest, TheRouterPollerTakesTheRestoredCredentials) {
  SNMPVersion = 2;
  RouterCommunity = "from-the-backup";
  SaveConfig(csTable, "");
  const std::string File = Temp.File("copy.DB");
  BackupUsage(*DB, File);
  SNMPVersion = 1;
  RouterCommunity = "in-use";
  ApplySNMPSettings();
  ASSERT_TRUE(RestoreUsage(*DB, File));
  EXPECT_EQ(SNMPAuthInfoCopy().Community, "from-the-backup");
  EXPECT_EQ(SNMPAuthInfoCopy().Version, 2);
  ResetSettingsToDefaults();  // the process's credentials as the other tests expect them
  ApplySNMPSettings();
}

// Every backup made while the settings live in the INI file is like this one: no settings table.
TEST_F(UsageBackupTest, ABackupWithoutSettingsKeepsThoseInUseAndThePassword) {
  Usage("alice", Friday, 1, 10, 1);
  const std::string File = Temp.File("copy.DB");
  BackupUsage(*DB, File);
  UserPass = "salted-hash";
  ShowTotalOnTop = true;
  SaveConfig(csTable, "German");
  EXPECT_EQ(RestoreUsage(*DB, File), std::nullopt);
  EXPECT_EQ(UserPass, "salted-hash");
  EXPECT_TRUE(ShowTotalOnTop);
  // They are in the restored file's table again, for the next start.
  ResetSettingsToDefaults();
  std::string Language;
  LoadConfig(csTable, Language);
  EXPECT_EQ(UserPass, "salted-hash");
  EXPECT_TRUE(ShowTotalOnTop);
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
    Other.ExecSQL("DROP VIEW IF EXISTS total_usage_with_status; DROP VIEW IF EXISTS usage_with_status;"
                  "DROP VIEW IF EXISTS total_usage; DROP TABLE usage");
  }
  for (const char* Name : {"junk.DB", "missing.DB", "other.DB"}) {
    EXPECT_THROW(RestoreUsage(*DB, Temp.File(Name)), Exception) << Name;
    EXPECT_EQ(Rows(), Before) << Name;
    EXPECT_EQ(DB->PendingIn(), 9u) << Name;
  }
  EXPECT_THROW(BackupUsage(*DB, DB->FileName()), Exception);
  EXPECT_EQ(Rows(), Before);
}

}  // namespace
