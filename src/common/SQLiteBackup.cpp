// Whole-database backup to a file and restore from one, through SQLite's online backup.
#include <sqlite3.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "common/SQLiteDB.h"
#include "common/SQLiteFunctions.h"
#include "common/Utf.h"

// A backup file opened to be checked and read: read-only, defensive, never upgraded.
class TBackupSource : public TSQLiteDB {
public:
  explicit TBackupSource(std::string FileName) : TSQLiteDB(std::move(FileName), false) { OpenUntrusted(); }
  using TSQLiteDB::Handle;

protected:
  void AfterOpen() override {}
  const char* ClassName() const override { return "TSQLiteDB"; }
};

namespace {

// A second connection that is always closed.
struct TConnection {
  sqlite3* H = nullptr;
  ~TConnection() { sqlite3_close_v2(H); }
};

// Copies "main" of Source over "main" of Dest in one step; the copy is one transaction of Dest.
int CopyDatabase(sqlite3* Dest, sqlite3* Source, std::string& Message) {
  sqlite3_backup* B = sqlite3_backup_init(Dest, "main", Source, "main");
  if (!B) {
    Message = sqlite3_errmsg(Dest);
    return sqlite3_errcode(Dest);
  }
  const int Step = sqlite3_backup_step(B, -1);
  const int Finish = sqlite3_backup_finish(B);
  if (Step != SQLITE_DONE) {
    Message = sqlite3_errmsg(Dest);
    return Step == SQLITE_OK ? SQLITE_ERROR : Step;
  }
  if (Finish != SQLITE_OK) Message = sqlite3_errmsg(Dest);
  return Finish;
}

// The text of a one-value pragma ("wal", "4096"); empty when it cannot be read.
std::string PragmaValue(sqlite3* DB, const char* SQL) {
  sqlite3_stmt* S = nullptr;
  std::string Value;
  if (sqlite3_prepare_v2(DB, SQL, -1, &S, nullptr) == SQLITE_OK && sqlite3_step(S) == SQLITE_ROW)
    if (const unsigned char* T = sqlite3_column_text(S, 0)) Value = reinterpret_cast<const char*>(T);
  sqlite3_finalize(S);
  return Value;
}

}  // namespace

void TSQLiteDB::CreateBackup(const std::string& FileName, bool Vacuum) {
  TConnection Target;
  int R = sqlite3_open_v2(FileName.c_str(), &Target.H, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (R != SQLITE_OK) RaiseError(R, Target.H ? sqlite3_errmsg(Target.H) : "");
  R = RegisterCollations(Target.H);
  if (R != SQLITE_OK) RaiseError(R, sqlite3_errmsg(Target.H));
  std::string Message;
  R = CopyDatabase(Target.H, FDBHandle, Message);
  if (R != SQLITE_OK) RaiseError(R, Message);
  // The copy stands alone: compacted on request, and without a write-ahead log beside it.
  const char* const Steps[] = {"VACUUM", "PRAGMA journal_mode = DELETE"};
  for (const char* SQL : Steps) {
    if (SQL == Steps[0] && !Vacuum) continue;
    char* Error = nullptr;
    R = sqlite3_exec(Target.H, SQL, nullptr, nullptr, &Error);
    if (R != SQLITE_OK) {
      Message = Error ? Error : sqlite3_errmsg(Target.H);
      sqlite3_free(Error);
      RaiseError(R, Message);
    }
  }
}

void TSQLiteDB::CopyFrom(sqlite3* Source) {
  // The library copies into a write-ahead-log file only from one of the same page size, and files of
  // older library versions have smaller pages: such a copy runs in rollback mode, then the log is back.
  // Leaving the log needs the file to itself, so it is done only when the sizes differ.
  const bool LeaveWal = PragmaValue(FDBHandle, "PRAGMA journal_mode") == "wal" &&
                   PragmaValue(FDBHandle, "PRAGMA page_size") != PragmaValue(Source, "PRAGMA page_size");
  if (LeaveWal) ExecSQL("PRAGMA journal_mode = DELETE");
  std::string Message;
  const int R = CopyDatabase(FDBHandle, Source, Message);
  // A failure here leaves a sound file in rollback mode; the set-up that follows chooses the mode.
  if (LeaveWal) sqlite3_exec(FDBHandle, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
  if (R != SQLITE_OK) RaiseError(R, Message);
}

void TSQLiteDB::RestoreBackup(const std::string& FileName) {
  TSQLiteLock Guard(*this);
  // Check the file before anything of ours is touched.
  TBackupSource Source(FileName);
  Source.FetchTable("PRAGMA quick_check");
  const std::string Check = Source.GetResultSet(1);
  Source.CloseTable();
  if (Check != "ok") RaiseError(SQLITE_CORRUPT, Check);
  CheckBackup(Source);

  if (FPrepStmt) FreeQuery();
  if (FResultSet) CloseTable();
  // A copy of the current data: kept beside the file, and used to put it back if the restored
  // database cannot be set up.
  const bool InMemory = FFileName == ":memory:" || FFileName.empty();
  const std::string KeptName = InMemory ? ":memory:" : FFileName + ".before-restore";
  TConnection Kept;
  int R = sqlite3_open_v2(KeptName.c_str(), &Kept.H, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (R != SQLITE_OK) RaiseError(R, Kept.H ? sqlite3_errmsg(Kept.H) : "");
  RegisterCollations(Kept.H);
  std::string Message;
  R = CopyDatabase(Kept.H, FDBHandle, Message);
  if (R != SQLITE_OK) RaiseError(R, Message);

  CopyFrom(Source.Handle());
  try {
    AfterOpen();
  } catch (...) {
    if (FInTransaction) RollbackTrans();
    CopyFrom(Kept.H);
    AfterOpen();
    throw;
  }
  // The restored data stands; the copy of what it replaced is not left lying beside the file.
  sqlite3_close_v2(std::exchange(Kept.H, nullptr));
  if (!InMemory)
    for (const char* Suffix : {"", "-journal", "-wal", "-shm"}) {
      std::error_code Ignored;
      std::filesystem::remove(std::filesystem::path(Utf8ToUtf16(KeptName + Suffix)), Ignored);
    }
}
