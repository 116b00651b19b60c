/*
 * Checks the SQLite wrapper against real databases, in memory or in a temporary folder: locking,
 * text functions, errors, table results, prepared queries, transactions, backup and restore. Most
 * tests use a fixture that opens a file database and holds its lock for the whole test, since a
 * connection that needs the lock refuses work without it. TTestDB counts how often its set-up hook
 * runs and lets a test make that hook fail, which is how the restore tests see the connection
 * being reopened. Prepared queries and table results are separate, and each must be released after
 * use.
 */
#include "common/SQLiteDB.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "SQLiteTestDB.h"
#include "TempFolder.h"

namespace {

class TTestDB : public TSQLiteDB {
public:
  explicit TTestDB(std::string FileName, bool NeedLock = true) : TSQLiteDB(std::move(FileName), NeedLock) {}
  int AfterOpenCount = 0;
  std::function<void()> OnAfterOpen;

protected:
  // Runs on each successful open, including the reopening inside RestoreBackup. It takes the lock
  // itself because the fixture opens before it locks; during a restore the lock merely nests.
  void AfterOpen() override {
    ++AfterOpenCount;
    TSQLiteLock L(*this);
    SetBusyTimeout(1000);
    // An in-memory database cannot use WAL; SQLite then keeps its own mode and reports no error.
    ExecSQL("PRAGMA journal_mode = WAL");
    // Comes last, so a hook that throws does so after the call was counted and the connection set
    // up.
    if (OnAfterOpen) OnAfterOpen();
  }
};

// Uses the connection's one prepared query and so replaces any that is open: do not call it inside
// a row loop.
int64_t Count(TSQLiteDB& DB, const std::string& Table) {
  DB.OpenQuery("SELECT COUNT(*) FROM " + Table);
  // COUNT(*) yields one row even for an empty table, so the result needs no check.
  DB.Next();
  const int64_t N = DB.GetFieldAsInt64(0);
  DB.FreeQuery();
  return N;
}

class SQLiteDBTest : public ::testing::Test {
protected:
  TTempFolder Temp;
  // Declared after Temp because it takes its path from it; it is also destroyed first, so the
  // connection is gone before the folder object.
  TTestDB DB{Temp.File("test.db")};
  void SetUp() override {
    DB.Open();
    DB.Lock();
  }
  // Gives back the one lock SetUp took, so a test body must leave the count as it found it.
  void TearDown() override { DB.Unlock(); }
};

}  // namespace

TEST(SQLiteDBLock, NestsOnOneThreadAndGuardsEveryOperation) {
  TTestDB DB(":memory:");
  DB.Open();
  DB.Lock();
  EXPECT_EQ(DB.LockCount(), 1);
  DB.Lock();  // must not block
  EXPECT_EQ(DB.LockCount(), 2);
  DB.Unlock();
  EXPECT_EQ(DB.LockCount(), 1);
  DB.Unlock();
  EXPECT_EQ(DB.LockCount(), 0);

  // The count is back at 0 here, so each of these must be refused.
  const std::function<void()> Operations[] = {
      [&] { DB.ExecSQL("SELECT 1"); },      [&] { DB.FetchTable("SELECT 1"); },
      [&] { DB.GetVersion(); },             [&] { DB.SetVersion(1); },
      [&] { DB.BeginTrans(); },             [&] { DB.OpenQuery("SELECT 1"); },
      [&] { (void)DB.RowsAffected(); },     [&] { (void)DB.LastInsertRowId(); },
  };
  for (const auto& Op : Operations) {
    try {
      Op();
      // A non-fatal failure, so the remaining operations are still tried.
      ADD_FAILURE() << "ran without the lock";
    } catch (const EAssertionFailed& E) {
      // Unit and line are the same for all eight operations: they must fail in one shared check.
      EXPECT_EQ(E.Unit(), "SQLiteDB");
      EXPECT_EQ(E.Line(), 286);
    }
  }
}

TEST(SQLiteDBLock, ConnectionWithoutNeedLockRunsFreely) {
  TTestDB DB(":memory:", false);
  DB.Open();
  // Scalar fetches a table without taking the lock, which the connections above would refuse.
  EXPECT_EQ(Scalar(DB, "SELECT 40 + 2"), "42");
}

TEST_F(SQLiteDBTest, CaseFunctionsAndCollations) {
  EXPECT_EQ(Scalar(DB, "SELECT uupper('abc')"), "ABC");
  // Letters beyond ASCII are mapped too, and the text keeps its full length.
  EXPECT_EQ(Scalar(DB, "SELECT ulower('ÄÖÜ ΣΑΣ Ж')"), "äöü σασ ж");
  // ß stays as it is, since its upper-case form SS would lengthen the text.
  EXPECT_EQ(Scalar(DB, "SELECT uupper('straße é')"), "STRAßE É");
  // NULL must come back as NULL, not as an empty text.
  EXPECT_EQ(Scalar(DB, "SELECT uupper(NULL) IS NULL"), "1");
  // COLLATE binds tighter than the equals sign, yet a collation named on one operand governs the
  // whole comparison.
  EXPECT_EQ(Scalar(DB, "SELECT 'C:\\Apps\\Tool.EXE' = 'c:\\apps\\tool.exe' COLLATE USERNOCASE"), "1");
  EXPECT_EQ(Scalar(DB, "SELECT 'Tool.EXE' = 'tool.exe' COLLATE USER"), "0");
  EXPECT_EQ(Scalar(DB, "SELECT 'ÉCOLE' = 'école' COLLATE SYSTEMNOCASE"), "1");
  EXPECT_EQ(Scalar(DB, "SELECT 'a' < 'b' COLLATE SYSTEM"), "1");
  // A unique index under the case-blind collation refuses a name that differs only in case.
  DB.ExecSQL("CREATE TABLE app (NAME TEXT COLLATE USERNOCASE); CREATE UNIQUE INDEX u ON app (NAME);"
             "INSERT INTO app VALUES ('Firefox.exe')");
  // The index names no collation of its own and takes the column's, so both spellings count as one
  // key.
  EXPECT_THROW(DB.ExecSQL("INSERT INTO app VALUES ('FIREFOX.EXE')"), ESQLiteException);
}

TEST(SQLiteDBText, TextToDateTime) {
  struct {
    const char* Text;
    TDateTime Expected;
  } const Cases[] = {
      {"2024-03-15 13:45:30", EncodeDateTime(2024, 3, 15, 13, 45, 30)},
      {"2024-03-15", static_cast<TDateTime>(EncodeDate(2024, 3, 15))},
      {"2023-02-30", 0},           // impossible date
      {"2024-03-15 25:00:00", 0},  // impossible time
      {"2024-3-15", 0},            // another length
      {"2024-03-15 13:45", 0},
      {"", 0},
      {"20x4-03-15", 0},
  };
  // 0 is the answer for text that is no date. Only lengths 10 and 19 are accepted here, so
  // "2024-03-15 13:45" with 16 characters fails, as does a letter among the digits.
  for (const auto& C : Cases) EXPECT_DOUBLE_EQ(TextToDateTime(C.Text), C.Expected) << C.Text;
  EXPECT_EQ(DateTimeToText(EncodeDateTime(2024, 1, 31, 23, 59, 5), true), "2024-01-31 23:59:05");
  // Without the time the day is cut, not rounded: 23:59:05 still belongs to the 31st.
  EXPECT_EQ(DateTimeToText(EncodeDateTime(2024, 1, 31, 23, 59, 5), false), "2024-01-31");
}

TEST(SQLiteDBText, ErrorTexts) {
  EXPECT_EQ(ErrorCodeText(0), "Successful result");
  EXPECT_EQ(ErrorCodeText(23), "Authorization denied");
  EXPECT_EQ(ErrorCodeText(101), "sqlite_step() has finished executing");
  // A code without a text of its own is reported by its number.
  EXPECT_EQ(ErrorCodeText(26), "Unknown DB error (26)");
  EXPECT_EQ(QuoteSQL("O'Brien"), "'O''Brien'");
}

TEST_F(SQLiteDBTest, ErrorsCarryClassResultAndMessage) {
  try {
    DB.ExecSQL("SELEC 1");
    FAIL();
  } catch (const ESQLiteException& E) {
    // The message is built from class, result text and SQLite's own words; only its start is
    // compared, so the rest of SQLite's wording is left open.
    EXPECT_THAT(E.Message(), ::testing::StartsWith("TSQLiteDB: SQL error or missing database: near \"SELEC\""));
  }
  // A missing table is found while the statement is prepared, so OpenQuery itself raises, before
  // any Next.
  EXPECT_THROW(DB.OpenQuery("SELECT * FROM missing"), ESQLiteException);
  EXPECT_THROW(DB.FetchTable("SELECT * FROM missing"), ESQLiteException);
}

TEST_F(SQLiteDBTest, FailingStepInsideRowLoopRaises) {
  DB.ExecSQL("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1), (2), (3)");
  // The third row overflows, which must not read as the end of the rows.
  DB.OpenQuery("SELECT CASE WHEN x < 3 THEN x ELSE abs(-9223372036854775807 - 1) END FROM t");
  int Rows = 0;
  EXPECT_THROW(
      {
        while (DB.Next()) ++Rows;
      },
      ESQLiteException);
  EXPECT_EQ(Rows, 2);
  DB.FreeQuery();
  EXPECT_EQ(Count(DB, "t"), 3);  // the connection goes on
}

TEST_F(SQLiteDBTest, TableResultsOutsideTheirCellsAreAbsent) {
  DB.FetchTable("SELECT 1 AS a WHERE 0");
  EXPECT_EQ(DB.ResultRows(), 0);
  // Without rows even the column name is absent, so index 0 is empty too.
  EXPECT_EQ(DB.GetResultSet(0), "");
  EXPECT_EQ(DB.GetResultSet(1), "");
  DB.CloseTable();
  DB.FetchTable("SELECT 'x' AS a, NULL AS b");
  // Cells are numbered through, names first: 0 and 1 are a and b, 2 and 3 the values. Scalar reads
  // cell 1, which is the first value only for a query with one column.
  EXPECT_EQ(DB.GetResultSet(0), "a");
  EXPECT_EQ(DB.GetResultSet(2), "x");
  // NULL reads as an empty text, just like the indexes outside the table that follow.
  EXPECT_EQ(DB.GetResultSet(3), "");
  EXPECT_EQ(DB.GetResultSet(4), "");
  EXPECT_EQ(DB.GetResultSet(-1), "");
  DB.CloseTable();
  EXPECT_THROW(DB.CloseTable(), EAssertionFailed);
}

TEST_F(SQLiteDBTest, PreparedQueryFieldsAndParameters) {
  DB.ExecSQL("CREATE TABLE t (ID INTEGER PRIMARY KEY, NAME TEXT, BIG BIGINT, WHEN_ DATETIME)");
  DB.OpenQuery("INSERT INTO t (NAME, BIG, WHEN_) VALUES (:name, :big, :when)");
  const TDateTime Moment = EncodeDateTime(2024, 2, 29, 8, 5, 1);
  for (int I = 0; I < 2; ++I) {
    // Names are given without the colon they carry in the SQL. The apostrophe needs no quoting, as
    // the value is bound and not pasted into the statement.
    DB.SetParamByNameAsString("name", I ? "O'Brien ü" : "");
    DB.SetParamByNameAsInt64("big", (int64_t{1} << 40) + I);
    DB.SetParamByNameAsDateTime("when", Moment);
    DB.Exec();  // re-bound and run again
  }
  // Counts the last run only, not both inserts.
  EXPECT_EQ(DB.RowsAffected(), 1);
  EXPECT_EQ(DB.LastInsertRowId(), 2);
  // Parameters are numbered from 1, so with three of them 4 is the first one out of range.
  EXPECT_THROW(DB.SetParamAsInt(4, 1), EAssertionFailed);
  EXPECT_THROW(DB.SetParamByNameAsInt("nope", 1), EAssertionFailed);

  DB.OpenQuery("SELECT NAME, BIG, WHEN_, NULL AS N FROM t WHERE ID = ?");  // replaces the open query
  EXPECT_THAT(DB.Columns(), ::testing::ElementsAre("NAME", "BIG", "WHEN_", "N"));
  DB.SetParamAsInt(1, 2);
  ASSERT_TRUE(DB.Next());
  EXPECT_EQ(DB.GetFieldByNameAsString("NAME"), "O'Brien ü");
  EXPECT_EQ(DB.GetFieldByNameAsInt64("BIG"), (int64_t{1} << 40) + 1);
  EXPECT_DOUBLE_EQ(DB.GetFieldByNameAsDateTime("WHEN_"), Moment);
  EXPECT_TRUE(DB.GetFieldIsNull(3));
  EXPECT_DOUBLE_EQ(DB.GetFieldAsDateTime(3), 0);
  // Fields are numbered from 0, unlike parameters: four columns end at 3.
  EXPECT_THROW(DB.GetFieldAsInt(4), EAssertionFailed);
  EXPECT_THROW(DB.GetFieldByNameAsInt("MISSING"), EAssertionFailed);
  EXPECT_FALSE(DB.Next());
  DB.FreeQuery();
  EXPECT_TRUE(DB.Columns().empty());
  EXPECT_THROW(DB.Next(), EAssertionFailed);

  // From here on an empty string is bound as NULL, so the flag must be set before the parameter
  // is.
  DB.NullEmptyStrings = true;
  DB.OpenQuery("SELECT ? IS NULL");
  DB.SetParamAsString(1, "");
  ASSERT_TRUE(DB.Next());
  EXPECT_EQ(DB.GetFieldAsInt(0), 1);
  DB.FreeQuery();
}

TEST_F(SQLiteDBTest, TransactionsAndVersion) {
  DB.ExecSQL("CREATE TABLE t (x)");
  DB.BeginTrans();
  EXPECT_TRUE(DB.InTransaction());
  DB.ExecSQL("INSERT INTO t VALUES (1)");
  DB.RollbackTrans();
  EXPECT_FALSE(DB.InTransaction());
  EXPECT_EQ(Count(DB, "t"), 0);
  DB.BeginTrans();
  DB.ExecSQL("INSERT INTO t VALUES (1)");
  DB.CommitTrans();
  EXPECT_EQ(Count(DB, "t"), 1);
  DB.RollbackTrans();  // nothing open: nothing to undo, no error

  // Left open on purpose across the version calls, to show that they do not use the caller's table
  // result.
  DB.FetchTable("SELECT 7");
  DB.SetVersion(5);
  EXPECT_EQ(DB.GetVersion(), 5);
  EXPECT_EQ(DB.GetResultSet(1), "7");  // the version read leaves the caller's table result alone
  DB.CloseTable();
}

TEST_F(SQLiteDBTest, DestroyingWithOpenQueryAndTableIsClean) {
  auto Other = std::make_unique<TTestDB>(Temp.File("other.db"));
  Other->Open();
  Other->Lock();
  Other->OpenQuery("SELECT 1");
  Other->Next();
  Other->FetchTable("SELECT 2");
  // Only the lock is given back; the query and the table stay open, and the destructor must
  // release them, since SQLite will not simply close a connection with live statements.
  Other->Unlock();
  EXPECT_NO_THROW(Other.reset());
}

TEST_F(SQLiteDBTest, BackupThenRestoreRoundTripsWalFile) {
  DB.ExecSQL("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('a'), ('b')");
  EXPECT_EQ(Scalar(DB, "PRAGMA journal_mode"), "wal");
  const std::string Backup = Temp.File("copy.db");
  DB.CreateBackup(Backup, true);
  // Makes the live data differ from the copy, so that "a,b" below can only come from the restore.
  DB.ExecSQL("DELETE FROM t; INSERT INTO t VALUES ('later')");

  const int Before = DB.AfterOpenCount;
  DB.RestoreBackup(Backup);
  // The restore reopens the connection once, and the hook must run again because settings such as
  // the busy timeout belong to a connection.
  EXPECT_EQ(DB.AfterOpenCount, Before + 1);
  EXPECT_EQ(Scalar(DB, "SELECT group_concat(x) FROM t"), "a,b");
  EXPECT_EQ(Scalar(DB, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(Scalar(DB, "SELECT uupper('x')"), "X");  // functions still there
  // The copy kept while the data was replaced is gone with the restore's success.
  EXPECT_FALSE(std::filesystem::exists(DB.FileName() + ".before-restore"));
}

TEST_F(SQLiteDBTest, RestoreOfANonDatabaseLeavesDataAndConnection) {
  DB.ExecSQL("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('mine')");
  const std::string Garbage = Temp.File("garbage.db");
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // restore reads it.
  std::ofstream(Garbage) << "this is not a database, only some text that is long enough to look like one";
  EXPECT_THROW(DB.RestoreBackup(Garbage), ESQLiteException);
  EXPECT_THROW(DB.RestoreBackup(Temp.File("missing.db")), ESQLiteException);
  EXPECT_EQ(Scalar(DB, "SELECT x FROM t"), "mine");
  // Shows that the connection can still write after two refused restores, not only read.
  DB.ExecSQL("INSERT INTO t VALUES ('more')");
  EXPECT_EQ(Count(DB, "t"), 2);
}

TEST_F(SQLiteDBTest, RestoreWhoseSetUpFailsPutsTheDataBack) {
  DB.ExecSQL("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('old')");
  const std::string Backup = Temp.File("copy.db");
  DB.CreateBackup(Backup, false);
  DB.ExecSQL("UPDATE t SET x = 'current'");
  int Calls = 0;
  // Set after the fixture's own Open, so Calls counts only the openings made by the restore.
  DB.OnAfterOpen = [&] {
    // The first call, on the restored file, fails; the second, after the old data was put back,
    // succeeds. Hence Calls ends at 2.
    if (Calls++ == 0) throw ESQLiteException("set-up failed");
  };
  EXPECT_THROW(DB.RestoreBackup(Backup), ESQLiteException);
  EXPECT_EQ(Scalar(DB, "SELECT x FROM t"), "current");
  EXPECT_EQ(Calls, 2);
}

TEST(SQLiteDBOpen, FileThatCannotBeOpenedRaisesAndStaysClosed) {
  TTempFolder Temp;
  // SQLite creates a missing file but not missing folders, so this open must fail, and the set-up
  // hook must not run.
  TTestDB DB(Temp.File("no/such/folder/x.db"));
  EXPECT_THROW(DB.Open(), ESQLiteException);
  EXPECT_FALSE(DB.IsOpen());
  EXPECT_EQ(DB.AfterOpenCount, 0);
}
