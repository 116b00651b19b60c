/*
 * Tests an ini-style store of sections, keys and values kept in one SQLite table. Constructing a
 * TSQLIniFile takes the connection's lock and begins a transaction, and reads through the object
 * see its own uncommitted writes. UpdateFile commits the batch, while destroying the object
 * without it rolls everything back, so the order of these calls decides what survives.
 */
#include <gtest/gtest.h>

#include <memory>

#include "SQLiteTestDB.h"
#include "TempFolder.h"
#include "common/SQLIniFile.h"
#include "common/SQLiteDB.h"

namespace {

class SQLIniFileTest : public ::testing::Test {
protected:
  // Declared before DB so that it is destroyed after it: the connection is closed before the
  // folder is deleted.
  TTempFolder Dir;
  TPlainDB DB{Dir.File("usage.db")};
};

TEST_F(SQLIniFileTest, AFreshDatabaseGetsTheTableAndGivesDefaults) {
  {
    TSQLIniFile Ini(DB, "config");
    EXPECT_EQ(Ini.ReadString("Main", "Unit", "dflt"), "dflt");
    // Without this call the batch would be rolled back at the end of the scope, before the check
    // below looks for the table.
    Ini.UpdateFile();
  }
  TSQLiteLock L(DB);
  DB.FetchTable("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'config'");
  EXPECT_EQ(DB.ResultRows(), 1);
  DB.CloseTable();
}

TEST_F(SQLIniFileTest, ReadsWritesAndListsLikeAnIniDocument) {
  TSQLIniFile Ini(DB, "config");
  Ini.WriteString("S", "a", "1");
  Ini.WriteString("S", "b", "2");
  Ini.WriteString("S", "b", "two");  // the last write wins
  Ini.WriteString("S", "A", "upper");  // names are case-sensitive
  Ini.WriteString("T", "e", "");
  EXPECT_EQ(Ini.ReadString("S", "b", ""), "two");
  EXPECT_EQ(Ini.ReadString("S", "a", ""), "1");
  EXPECT_EQ(Ini.ReadString("S", "A", ""), "upper");
  EXPECT_EQ(Ini.ReadString("s", "a", "none"), "none");
  // A key stored with an empty value exists, so the default is not used.
  EXPECT_EQ(Ini.ReadString("T", "e", "none"), "");
  // The entry already in the list must survive, as ReadSectionValues appends.
  TStrings Values{"kept"};
  Ini.ReadSectionValues("S", Values);
  // The order of the values read is left open, so only the appended part is sorted.
  std::sort(Values.begin() + 1, Values.end());
  EXPECT_EQ(Values, (TStrings{"kept", "1", "two", "upper"}));
  TStrings Sections;
  Ini.ReadSections(Sections);
  // S holds three keys but is listed once, next to T.
  EXPECT_EQ(Sections.size(), 2u);
  Ini.DeleteKey("S", "A");
  EXPECT_FALSE(Ini.ValueExists("S", "A"));
  Ini.EraseSection("S");
  TStrings Keys;
  Ini.ReadSection("S", Keys);
  EXPECT_TRUE(Keys.empty());
}

TEST_F(SQLIniFileTest, TheBatchCommitsOnlyThroughUpdateFile) {
  {
    TSQLIniFile Ini(DB, "config");
    Ini.WriteString("S", "k", "old");
    Ini.UpdateFile();
    Ini.UpdateFile();  // a second commit does nothing
  }
  {
    TSQLIniFile Ini(DB, "config");
    Ini.WriteString("S", "k", "half-written");
  }  // freed without UpdateFile: rolled back
  TSQLIniFile Ini(DB, "config");
  EXPECT_EQ(Ini.ReadString("S", "k", ""), "old");
  // The one lock belongs to the Ini still alive; the two before it gave theirs back.
  EXPECT_EQ(DB.LockCount(), 1);
}

TEST_F(SQLIniFileTest, ABatchThatCannotBeginLeavesTheOpenOneAlone) {
  auto First = std::make_unique<TSQLIniFile>(DB, "config");
  First->WriteString("S", "k", "first");
  // Both objects share one connection, and SQLite does not nest transactions, so the second batch
  // fails in its constructor.
  EXPECT_THROW(TSQLIniFile(DB, "config"), ESQLiteException);
  EXPECT_EQ(DB.LockCount(), 1);  // the failed one released its lock
  EXPECT_TRUE(DB.InTransaction());
  First->UpdateFile();
  First.reset();
  EXPECT_EQ(DB.LockCount(), 0);
  TSQLIniFile Ini(DB, "config");
  EXPECT_EQ(Ini.ReadString("S", "k", ""), "first");
}

TEST_F(SQLIniFileTest, RefusesATableNameThatIsNoIdentifier) {
  // A table name cannot be bound as a parameter, so the name itself has to be checked before it
  // becomes part of a statement.
  EXPECT_THROW(TSQLIniFile(DB, "config; DROP TABLE x"), ESQLiteException);
  EXPECT_EQ(DB.LockCount(), 0);
}

}  // namespace
