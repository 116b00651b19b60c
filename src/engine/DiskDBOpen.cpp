// Opening the usage database, with the in-memory fallback, and the process-wide instance.
#include <filesystem>
#include <system_error>

#include "common/Utf.h"
#include "engine/DiskDB.h"
#include "engine/SharedRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"

// Chooses where the usage database lives, opens it and keeps it in one process-wide pointer.
// OpenDiskDB goes through Create or CreateInFolder, both take their path from DiskDBFileName, and
// both end in OpenDatabase, which warns and falls back to memory when the file cannot be opened.
// The handler that shows the warning is shared state, so a replacement has to be set before the
// open it should serve. TUsageReader's methods are for a query-only connection that checks whether
// the stored sums can be used.
std::unique_ptr<TDiskDB> DiskDB;

namespace {

TDiskDBWarning Warning = ShowWarningBox;

// Strings here are UTF-8. The detour through UTF-16 is needed because on Windows a path built from
// a narrow string is read in the system code page.
std::filesystem::path PathOf(const std::string& Utf8) { return std::filesystem::path(Utf8ToUtf16(Utf8)); }
std::string Utf8Of(const std::filesystem::path& P) { return Utf16ToUtf8(P.u16string()); }

#ifdef _WIN32
constexpr char PathDelim = '\\';
#else
constexpr char PathDelim = '/';
#endif

bool IsBlank(const std::string& Text) { return Text.find_first_not_of(" \t\r\n") == std::string::npos; }
// A root loses its delimiter too: "/" becomes empty, and DiskDBFileName then adds the delimiter
// back.
std::string WithoutTrailingDelimiters(std::string Folder) {
  while (!Folder.empty() && (Folder.back() == '\\' || Folder.back() == '/')) Folder.pop_back();
  return Folder;
}

}  // namespace

void SetDiskDBWarning(TDiskDBWarning Handler) { Warning = Handler ? std::move(Handler) : TDiskDBWarning(ShowWarningBox); }

TDiskDB::TDiskDB(std::string FileName) : TSQLiteDB(std::move(FileName), true), SessionStart(Now()) {}

std::unique_ptr<TDiskDB> TDiskDB::OpenDatabase(const std::string& FileName) {
  try {
    auto DB = std::make_unique<TDiskDB>(FileName);
    DB->Open();
    return DB;
  } catch (const std::exception& E) {
    // The message is appended after formatting, so a percent sign in it stays as it is.
    Warning("The database location '" + FileName +
            "' is not writable or does not exist. Trafnix will use a temporary in-memory database whose "
            "contents will disappear upon exiting the application!\r\n\r\n" +
            E.what());
  }
  auto DB = std::make_unique<TDiskDB>(":memory:");
  // This open is outside the try block, so if even the in-memory database fails, the exception
  // reaches the caller.
  DB->Open();
  return DB;
}

// An empty name and ":memory:" give SQLite databases private to their connection, so a second
// connection would not see the same data. Names starting with "file:" are refused as well.
bool TUsageReader::Reaches(const std::string& FileName) {
  return !FileName.empty() && FileName != ":memory:" && FileName.rfind("file:", 0) != 0;
}

bool TUsageReader::SummaryCurrent() {
  if (GetVersion() != DiskDBVersion) return false;
  // The table is looked up first because a SELECT on a missing table fails instead of returning no
  // rows.
  OpenQuery("SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'usage_sum_state')");
  const bool Made = Next() && GetFieldAsInt(0) != 0;
  FreeQuery();
  if (!Made) return false;
  OpenQuery("SELECT MAX(STALE) FROM usage_sum_state");
  // MAX over an empty table still returns one row, holding null, and that counts as not current.
  const bool Current = Next() && !GetFieldIsNull(0) && GetFieldAsInt(0) == 0;
  FreeQuery();
  return Current;
}

void TUsageReader::AfterOpen() {
  SetBusyTimeout(TDiskDB::BusyTimeoutMs);
  ExecSQL("PRAGMA query_only = ON");
}

std::unique_ptr<TDiskDB> TDiskDB::Create() { return OpenDatabase(DiskDBFileName("")); }

std::unique_ptr<TDiskDB> TDiskDB::CreateInFolder(const std::string& Folder) {
  const std::string FileName = DiskDBFileName(Folder);
  std::error_code Ignored;  // a folder that cannot be made fails the open, which warns
  std::filesystem::create_directories(PathOf(FileName).parent_path(), Ignored);
  return OpenDatabase(FileName);
}

void OpenDiskDB(const std::string& DBLocation) {
  // The new database is opened before the assignment destroys the old one, so on a reopen both
  // exist for a moment.
  DiskDB = IsBlank(DBLocation) ? TDiskDB::Create() : TDiskDB::CreateInFolder(DBLocation);
}

std::string DiskDBFileName(const std::string& DBLocation) {
  // The file sits beside the program under the same name: "/opt/meter.exe" gives "/opt/meter.db".
  if (IsBlank(DBLocation)) return Utf8Of(PathOf(ProgramPath()).replace_extension(".db"));
  return WithoutTrailingDelimiters(DBLocation) + PathDelim + "Trafnix.db";
}

void CloseDiskDB() { DiskDB.reset(); }
