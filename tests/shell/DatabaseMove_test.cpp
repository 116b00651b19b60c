/*
 * Runs RelocateDatabase on real database files in a temporary folder, while a fake host answers
 * its questions and records the errors, opened folders and exits. The fixture leaves one row
 * committed and one amount pending, so the row count of a copy shows whether pending traffic was
 * saved before copying. The refusal cases share one database and one folder and run in a fixed
 * order, so each has to clear what the one before would leave in its way.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../common/TempFolder.h"
#include "common/IniFileStore.h"
#include "engine/DiskDB.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "shell/DatabaseMove.h"

namespace {

struct TFakeMoveHost : IDatabaseMoveHost {
  bool Admin = true;
  std::vector<bool> Answers{true};  // one per confirmation, the last one repeated
  std::vector<std::string> Asked, Errors, Opened;
  int Exits = 0;
  bool IsUserAdmin() override { return Admin; }
  bool ConfirmWarning(const std::string& Text) override {
    Asked.push_back(Text);
    // The question is stored first, so Asked.size() is at least 1 and the index cannot drop below
    // 0 while Answers has an entry. With {true, false} the first question gets Answers[0], the
    // second and later ones Answers[1].
    return Answers[std::min(Asked.size(), Answers.size()) - 1];
  }
  void ShowError(const std::string& Text) override { Errors.push_back(Text); }
  void OpenFolder(const std::string& Folder) override { Opened.push_back(Folder); }
  void ShutdownAndExit() override { ++Exits; }
};

// A database in Old/ with a day of usage, some of it still pending.
class DatabaseMoveTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetSettingsToDefaults();
    std::filesystem::create_directories(Temp.Path() / "Old");
    DB = TDiskDB::OpenDatabase(Temp.File("Old/Trafnix.db"));
    // Held until SetUp returns, so it covers the AddTraffic call after the commit as well.
    TSQLiteLock Lock(*DB);
    DB->BeginTrans();
    DB->FlushData("someone", 45000, 10, 1000, 2000, 0, false);
    DB->CommitTrans();
    // Stays pending in memory after the commit; it becomes the second of the two rows counted
    // after a move.
    DB->AddTraffic(300, 400, 0, true);
  }
  void TearDown() override {
    DB.reset();
    ResetSettingsToDefaults();
  }
  int64_t Rows(const std::string& File) {
    auto Copy = TDiskDB::OpenDatabase(File);
    TSQLiteLock Lock(*Copy);
    Copy->FetchTable("SELECT COUNT(*) FROM usage");
    // The result starts with the column headings, so with one column index 0 is the heading and
    // index 1 the count.
    const int64_t N = std::stoll(Copy->GetResultSet(1));
    Copy->CloseTable();
    return N;
  }
  TTempFolder Temp;
  std::unique_ptr<TDiskDB> DB;
  TFakeMoveHost Host;
  std::string Ini() const { return Temp.File("trafnix.ini"); }
  std::string New() const { return Temp.File("New"); }
};

TEST_F(DatabaseMoveTest, OnlyALocationThatDiffersBeyondLetterCaseIsAMove) {
  EXPECT_FALSE(DatabaseLocationChanged("D:\\Data", " d:\\DATA "));
  EXPECT_FALSE(DatabaseLocationChanged("", "  "));
  EXPECT_TRUE(DatabaseLocationChanged("D:\\Data", "D:\\Data2"));
  EXPECT_TRUE(DatabaseLocationChanged("", "D:\\Data"));
}

TEST_F(DatabaseMoveTest, AConfirmedMoveCopiesChecksWritesTheIniFileAndEnds) {
  // Changed only in memory; finding 9 in the INI file afterwards shows that the move saves other
  // settings along with the location.
  MaxMeanSamples = 9;
  EXPECT_TRUE(RelocateDatabase(Host, *DB, " " + New() + " ", Ini()));
  // The message is evaluated only when the expectation fails, so Errors[0] is not read from an
  // empty list.
  EXPECT_TRUE(Host.Errors.empty()) << Host.Errors[0];
  ASSERT_EQ(Host.Asked.size(), 1u);
  EXPECT_NE(Host.Asked[0].find("From: " + Temp.File("Old")), std::string::npos);
  EXPECT_EQ(Host.Exits, 1);
  EXPECT_EQ(Host.Opened, std::vector<std::string>{Temp.File("Old")});
  // Both files hold the row written and the one that was pending.
  EXPECT_TRUE(std::filesystem::exists(Temp.File("Old/Trafnix.db")));
  // Drops the fixture's own connection before Rows opens the files through new ones.
  DB.reset();
  EXPECT_EQ(Rows(Temp.File("New/Trafnix.db")), 2);
  EXPECT_EQ(Rows(Temp.File("Old/Trafnix.db")), 2);
  TIniFile Written(Ini());
  EXPECT_EQ(Written.ReadString("DB", "Location", ""), New());
  EXPECT_EQ(Written.ReadString("Main", "MaxMeanSamples", ""), "9");
}

TEST_F(DatabaseMoveTest, RefusalsAndFailuresChangeNothing) {
  Host.Admin = false;
  EXPECT_FALSE(RelocateDatabase(Host, *DB, New(), Ini()));
  ASSERT_EQ(Host.Errors.size(), 1u);
  // Rights are checked before the first question, so the user is not asked about a move that
  // cannot go ahead.
  EXPECT_TRUE(Host.Asked.empty());

  // A fresh host empties the lists and counters; without it the counts below would include earlier
  // cases.
  Host = {};
  Host.Answers = {false};
  EXPECT_FALSE(RelocateDatabase(Host, *DB, New(), Ini()));
  EXPECT_TRUE(Host.Errors.empty());

  // A file where the folder should be: the copy cannot be made.
  Host = {};
  std::ofstream(Temp.File("Blocked")) << "x";
  EXPECT_FALSE(RelocateDatabase(Host, *DB, Temp.File("Blocked"), Ini()));
  ASSERT_EQ(Host.Errors.size(), 1u);
  EXPECT_NE(Host.Errors[0].find("stays in use where it is"), std::string::npos);

  // The INI file cannot be written: the copy goes again.
  Host = {};
  // A folder in the INI file's place makes the write fail.
  std::filesystem::create_directories(Ini());
  EXPECT_FALSE(RelocateDatabase(Host, *DB, New(), Ini()));
  EXPECT_EQ(Host.Errors.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(Temp.File("New/Trafnix.db")));
  // Clears the way for the last case, which expects no INI path to exist at its end.
  std::filesystem::remove(Ini());

  // A database already in the new folder is used only when the user says so; it is never overwritten.
  Host = {};
  // Yes to the move itself, then no to using the database found there.
  Host.Answers = {true, false};
  std::filesystem::create_directories(New());
  std::ofstream(Temp.File("New/Trafnix.db")) << "theirs";
  EXPECT_FALSE(RelocateDatabase(Host, *DB, New(), Ini()));
  EXPECT_EQ(Host.Asked.size(), 2u);
  EXPECT_EQ(Host.Exits, 0);
  // Still the 6 bytes of "theirs".
  EXPECT_EQ(std::filesystem::file_size(Temp.File("New/Trafnix.db")), 6u);
  EXPECT_FALSE(std::filesystem::exists(Ini()));
}

}  // namespace
