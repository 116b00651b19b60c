#include "stats/UsageBackup.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include <sqlite3.h>

#include "StatsDBFixture.h"
#include "common/SQLiteFunctions.h"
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

// A backup with pages of another size is copied in rollback mode, which needs the file to itself: it is
// restored through the shared connection, and so is a database that no other connection reaches.
TEST_F(UsageBackupTest, OnlyABackupOfTheDatabasesPageSizeIsRestoredApart) {
  Usage("alice", Friday, 1, 10, 1);
  const std::string Same = Temp.File("same.DB"), Small = Temp.File("small.DB");
  BackupUsage(*DB, Same);
  BackupUsage(*DB, Small);
  sqlite3* H = nullptr;
  ASSERT_EQ(sqlite3_open(Small.c_str(), &H), SQLITE_OK);
  RegisterCollations(H);
  RegisterFunctions(H);
  EXPECT_EQ(sqlite3_exec(H, "PRAGMA page_size = 1024; VACUUM", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(H);
  std::ofstream(Temp.File("junk.DB"), std::ios::binary) << "not a database";
  EXPECT_TRUE(RestoresApart(*DB, Same));
  EXPECT_FALSE(RestoresApart(*DB, Small));
  EXPECT_TRUE(RestoresApart(*DB, Temp.File("junk.DB")));  // refused apart with the copy's own error
  EXPECT_THROW(RestoreUsageFile(DB->FileName(), Temp.File("junk.DB")), Exception);
  const std::string Saved = Rows();
  Usage("bob", Friday, 2, 20, 2);
  RestoreUsageFile(DB->FileName(), Same);
  EXPECT_EQ(Rows(), Saved);
  TDiskDB InMemory(":memory:");
  InMemory.Open();
  EXPECT_FALSE(RestoresApart(InMemory, Same));
}

}  // namespace
