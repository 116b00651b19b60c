// The connection, its lock, transactions, whole statements and table results.
#include "common/SQLiteDB.h"

#include <sqlite3.h>

#include "common/SQLiteFunctions.h"

TSQLiteDB::TSQLiteDB(std::string FileName, bool NeedLock) : FNeedLock(NeedLock), FFileName(std::move(FileName)) {}

TSQLiteDB::~TSQLiteDB() { CloseHandle(); }

// FDBHandle is set only once the open succeeded, so a failed open leaves the object closed and
// able to try again.
void TSQLiteDB::OpenHandle(int Flags) {
  TFX_ASSERT(!FDBHandle);
  sqlite3* H = nullptr;
  const int R = sqlite3_open_v2(FFileName.c_str(), &H, Flags, nullptr);
  if (R != SQLITE_OK) {
    // A failed open can still yield a handle that must be closed. The message belongs to that
    // handle, so it is copied first; the registration failure below keeps the same order.
    const std::string Message = H ? sqlite3_errmsg(H) : "";
    sqlite3_close_v2(H);
    RaiseError(R, Message);
  }
  FDBHandle = H;
  int Failed = RegisterCollations(H);
  if (Failed == SQLITE_OK) Failed = RegisterFunctions(H);
  if (Failed != SQLITE_OK) {
    const std::string Message = sqlite3_errmsg(H);
    CloseHandle();
    RaiseError(Failed, Message);
  }
}

// Frees the query and the table before the connection that they came from. A second call does
// nothing, because each pointer is cleared; a transaction still open is rolled back by the
// library.
void TSQLiteDB::CloseHandle() noexcept {
  if (FPrepStmt) sqlite3_finalize(FPrepStmt);
  FPrepStmt = nullptr;
  FColumns.clear();
  if (FResultSet) sqlite3_free_table(FResultSet);
  FResultSet = nullptr;
  FResultRows = FResultColumns = 0;
  // close_v2 never fails for a valid handle; it finishes once the last statement is gone.
  if (FDBHandle) sqlite3_close_v2(FDBHandle);
  FDBHandle = nullptr;
  FInTransaction = false;
}

void TSQLiteDB::Open() {
  OpenHandle(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  try {
    AfterOpen();
  } catch (...) {
    CloseHandle();
    throw;
  }
}

void TSQLiteDB::OpenUntrusted() {
  OpenHandle(SQLITE_OPEN_READONLY);
  // Defensive mode refuses SQL that can damage the file itself. With the schema untrusted, views
  // and triggers in the file cannot call functions that are not marked innocuous, which here
  // includes uupper and ulower.
  sqlite3_db_config(FDBHandle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(FDBHandle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

void TSQLiteDB::RaiseError(int Result, const std::string& Message) const {
  std::string Text = std::string(ClassName()) + ": " + ErrorCodeText(Result);
  if (!Message.empty()) Text += ": " + Message;
  throw ESQLiteException(Text, Result);
}

void TSQLiteDB::CheckResult(int Result) const {
  if (Result == SQLiteOk || Result == SQLiteRow || Result == SQLiteDone) return;
  RaiseError(Result, FDBHandle ? sqlite3_errmsg(FDBHandle) : "");
}

// Tests the lock count, not which thread holds the lock. A connection created with NeedLock false
// passes without one.
void TSQLiteDB::CheckLocked() const { Assert(!FNeedLock || FLockCount.load() > 0, "SQLiteDB", 286); }

void TSQLiteDB::Lock() {
  FCriticalSection.lock();
  ++FLockCount;
}

void TSQLiteDB::Unlock() {
  // The count changes only while the mutex is held: up after locking, down before unlocking. Two
  // nested locks make it 2, and the mutex is free again at 0.
  --FLockCount;
  FCriticalSection.unlock();
}

void TSQLiteDB::SetBusyTimeout(int TimeOutMs) { CheckResult(sqlite3_busy_timeout(FDBHandle, TimeOutMs)); }

int64_t TSQLiteDB::RowsAffected() {
  CheckLocked();
  return sqlite3_changes64(FDBHandle);
}

int64_t TSQLiteDB::LastInsertRowId() {
  CheckLocked();
  return sqlite3_last_insert_rowid(FDBHandle);
}

void TSQLiteDB::ExecSQL(const std::string& SQL) {
  CheckLocked();
  char* Error = nullptr;
  const int R = sqlite3_exec(FDBHandle, SQL.c_str(), nullptr, nullptr, &Error);
  if (R != SQLITE_OK) {
    // The library allocates this text, so it is copied and freed before RaiseError, which does not
    // return.
    const std::string Message = Error ? Error : sqlite3_errmsg(FDBHandle);
    sqlite3_free(Error);
    RaiseError(R, Message);
  }
}

void TSQLiteDB::BeginTrans() {
  ExecSQL("BEGIN");
  FInTransaction = true;
}

// ExecSQL raises on failure, so the flag changes only after success: a COMMIT that fails leaves it
// set, and the caller can still roll back.
void TSQLiteDB::CommitTrans() {
  ExecSQL("COMMIT");
  FInTransaction = false;
}

void TSQLiteDB::RollbackTrans() {
  CheckLocked();
  // Some errors (a full disk, an interrupt) end the transaction themselves; nothing is left to undo.
  if (sqlite3_get_autocommit(FDBHandle)) {
    FInTransaction = false;
    return;
  }
  ExecSQL("ROLLBACK");
  FInTransaction = false;
}

void TSQLiteDB::FetchTable(const std::string& SQL) {
  CheckLocked();
  // The old result goes first, so a statement that fails leaves no table open instead of a stale
  // one.
  if (FResultSet) CloseTable();
  char* Error = nullptr;
  char** Result = nullptr;
  int Rows = 0, Columns = 0;
  const int R = sqlite3_get_table(FDBHandle, SQL.c_str(), &Result, &Rows, &Columns, &Error);
  if (R != SQLITE_OK) {
    const std::string Message = Error ? Error : sqlite3_errmsg(FDBHandle);
    sqlite3_free(Error);
    sqlite3_free_table(Result);
    RaiseError(R, Message);
  }
  FResultSet = Result;
  FResultRows = Rows;
  FResultColumns = Columns;
}

std::string TSQLiteDB::GetResultSet(int Index) const {
  // The extra row is the header: 2 rows of 3 columns make (2 + 1) * 3 = 9 cells, 0 to 8, with the
  // first data row at index 3.
  if (!FResultSet || Index < 0 || Index >= (FResultRows + 1) * FResultColumns) return {};
  const char* Cell = FResultSet[Index];
  return Cell ? Cell : "";
}

void TSQLiteDB::CloseTable() {
  CheckLocked();
  // Needs an open result: a second call in a row asserts, so callers that are unsure test
  // FResultSet first.
  Assert(FResultSet != nullptr, "SQLiteDB", 298);
  sqlite3_free_table(FResultSet);
  FResultSet = nullptr;
  FResultRows = FResultColumns = 0;
}

int TSQLiteDB::GetVersion() {
  CheckLocked();
  // A statement of its own, so an open query or table result of the caller stays as it is.
  sqlite3_stmt* S = nullptr;
  CheckResult(sqlite3_prepare_v2(FDBHandle, "PRAGMA user_version", -1, &S, nullptr));
  const int R = sqlite3_step(S);
  const int Version = R == SQLITE_ROW ? sqlite3_column_int(S, 0) : 0;
  // Copied before the statement is finalised, so that it still describes the step.
  const std::string Message = sqlite3_errmsg(FDBHandle);
  sqlite3_finalize(S);
  if (R != SQLITE_ROW && R != SQLITE_DONE) RaiseError(R, Message);
  return Version;
}

void TSQLiteDB::SetVersion(int Value) { ExecSQL("PRAGMA user_version = " + std::to_string(Value)); }
