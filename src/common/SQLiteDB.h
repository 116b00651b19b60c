#pragma once
// One connection to an SQLite file: the program's collations and functions, a re-entrant lock that
// every user of a shared connection takes around its statements, one prepared query and one table
// result at a time, transactions, the schema version, and whole-database backup and restore.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "common/Exceptions.h"

struct sqlite3;
struct sqlite3_stmt;

class ESQLiteException : public Exception {
public:
  explicit ESQLiteException(std::string Message, int ErrorCode = 0)
      : Exception(std::move(Message)), FErrorCode(ErrorCode) {}
  // The library's result code, 0 when the error is not one of the library's.
  int ErrorCode() const noexcept { return FErrorCode; }

private:
  int FErrorCode;
};

// The library's result codes that are not errors: OK, ROW and DONE.
constexpr int SQLiteOk = 0, SQLiteRow = 100, SQLiteDone = 101;
// Another connection holds the lock that a statement needs (primary code of the extended ones).
constexpr int SQLiteBusy = 5;
// Whether the statement failed because another connection held that lock.
inline bool IsBusy(const ESQLiteException& E) { return (E.ErrorCode() & 0xFF) == SQLiteBusy; }

// "Unknown DB error (n)" for a code the table does not hold.
std::string ErrorCodeText(int Code);

// Date texts of the database: "yyyy-mm-dd" and "yyyy-mm-dd hh:nn:ss", whatever the locale.
std::string DateTimeToText(TDateTime Value, bool WithTime);
// 19 characters: date and time; 10: the date; any other length or an impossible part: 0.
TDateTime TextToDateTime(const std::string& Text);

// Doubles single quotes and encloses the text in them, for the rare statement that is built as text.
std::string QuoteSQL(const std::string& Text);

class TSQLiteDB {
public:
  // Opening is a second step (Open), so that a derived class's AfterOpen runs.
  TSQLiteDB(std::string FileName, bool NeedLock);
  virtual ~TSQLiteDB();
  TSQLiteDB(const TSQLiteDB&) = delete;
  TSQLiteDB& operator=(const TSQLiteDB&) = delete;

  // Opens the file (created when missing), registers the collations and functions, runs AfterOpen.
  // On failure the connection is closed again and the error raised.
  void Open();
  bool IsOpen() const { return FDBHandle != nullptr; }

  const std::string& FileName() const { return FFileName; }
  bool InTransaction() const { return FInTransaction; }
  const std::vector<std::string>& Columns() const { return FColumns; }
  bool NullEmptyStrings = false;   // an empty string parameter is bound as NULL
  bool NullZeroDateTime = false;   // a zero date parameter is bound as NULL
  int64_t RowsAffected();
  int64_t LastInsertRowId();
  int LockCount() const { return FLockCount.load(); }

  // Re-entrant; nested pairs on one thread are allowed.
  void Lock();
  void Unlock();

  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  void SetBusyTimeout(int TimeOutMs);

  // Whole statements, several allowed, no rows returned.
  void ExecSQL(const std::string& SQL);

  // One-shot table result: index 0.. are the column names, then the rows, row by row. A cell outside
  // the result (a query without rows has no header either) reads as empty, like NULL.
  void FetchTable(const std::string& SQL);
  std::string GetResultSet(int Index) const;
  int ResultRows() const { return FResultRows; }
  int ResultColumns() const { return FResultColumns; }
  void CloseTable();

  int GetVersion();
  void SetVersion(int Value);

  // Prepared query, one at a time: opening another finalises the previous one.
  void OpenQuery(const std::string& SQL);
  // True for a row, false at the end; any other result of the step raises.
  bool Next();
  // Runs a statement without rows and resets it, so it can be re-bound and run again.
  void Exec();
  void FreeQuery();
  bool QueryOpen() const { return FPrepStmt != nullptr; }

  int32_t GetFieldAsInt(int Index);
  int64_t GetFieldAsInt64(int Index);
  std::string GetFieldAsString(int Index);
  bool GetFieldIsNull(int Index);
  TDateTime GetFieldAsDateTime(int Index);
  int32_t GetFieldByNameAsInt(const std::string& Name);
  int64_t GetFieldByNameAsInt64(const std::string& Name);
  std::string GetFieldByNameAsString(const std::string& Name);
  TDateTime GetFieldByNameAsDateTime(const std::string& Name);

  // Parameters by 1-based index, or by name (without the leading colon).
  void SetParamAsInt(int Index, int32_t Value);
  void SetParamAsInt64(int Index, int64_t Value);
  void SetParamAsString(int Index, const std::string& Value);
  void SetParamAsDate(int Index, TDateTime Value);
  void SetParamAsDateTime(int Index, TDateTime Value);
  void ParamSetNull(int Index);
  void SetParamByNameAsInt(const std::string& Name, int32_t Value);
  void SetParamByNameAsInt64(const std::string& Name, int64_t Value);
  void SetParamByNameAsString(const std::string& Name, const std::string& Value);
  void SetParamByNameAsDateTime(const std::string& Name, TDateTime Value);

  // A complete copy of the database in FileName (created when missing), compacted when Vacuum.
  void CreateBackup(const std::string& FileName, bool Vacuum);
  // Replaces the database's contents with those of a checked backup file, through the open
  // connection. A file that fails the checks, or any failure on the way, leaves the data as it was;
  // meanwhile a copy of the data is kept in "<file>.before-restore", removed once the restore stands.
  void RestoreBackup(const std::string& FileName);

protected:
  virtual void AfterOpen() = 0;
  // The name that heads error texts.
  virtual const char* ClassName() const { return "TSQLiteDB"; }
  // Extra checks of a backup before it is restored (read-only connection); raise to refuse it.
  virtual void CheckBackup(TSQLiteDB& Source) {}

  void CheckLocked() const;
  void CheckResult(int Result) const;
  [[noreturn]] void RaiseError(int Result, const std::string& Message) const;
  sqlite3* Handle() const { return FDBHandle; }

private:
  friend class TBackupSource;
  // Opens a file the user picked, read-only and defensively, without AfterOpen.
  void OpenUntrusted();
  void OpenHandle(int Flags);
  void CloseHandle() noexcept;
  void CheckParamIndex(int Index);
  void CheckFieldIndex(int Index);
  int FieldIndex(const std::string& Name) const;
  int ParamIndex(const std::string& Name);
  void CopyFrom(sqlite3* Source);

  char** FResultSet = nullptr;
  int FResultRows = 0, FResultColumns = 0;
  sqlite3_stmt* FPrepStmt = nullptr;
  std::vector<std::string> FColumns;
  sqlite3* FDBHandle = nullptr;
  std::atomic<int32_t> FLockCount{0};
  std::recursive_mutex FCriticalSection;
  bool FNeedLock;
  bool FInTransaction = false;
  std::string FFileName;
};

// Takes the database lock for a scope.
class TSQLiteLock {
public:
  explicit TSQLiteLock(TSQLiteDB& DB) : FDB(DB) { FDB.Lock(); }
  ~TSQLiteLock() { FDB.Unlock(); }
  TSQLiteLock(const TSQLiteLock&) = delete;
  TSQLiteLock& operator=(const TSQLiteLock&) = delete;

private:
  TSQLiteDB& FDB;
};
