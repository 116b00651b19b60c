/*
 * Copies the open database to another folder, checks the copy, and records the new location in the
 * INI file. RelocateDatabase drives the sequence: user consent, pending totals flushed,
 * CopyDatabaseChecked, settings saved, then shutdown. The INI file is written after the copy has
 * passed, so a failed copy leaves the setting alone.
 */
#include "shell/DatabaseMove.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "common/Exceptions.h"
#include "common/IniFileStore.h"
#include "common/TextRules.h"
#include "common/Utf.h"
#include "engine/ConfigStore.h"
#include "engine/DiskDB.h"
#include "platform/Collation.h"

namespace {

std::filesystem::path PathOf(const std::string& Utf8) { return std::filesystem::path(Utf8ToUtf16(Utf8)); }
std::string Utf8Of(const std::filesystem::path& P) { return Utf16ToUtf8(P.u16string()); }

std::string Trimmed(const std::string& Text) { return std::string(TrimBlanksAndControls(Text)); }

bool SamePath(const std::string& A, const std::string& B) {
  std::error_code E1, E2;
  const auto PA = std::filesystem::weakly_canonical(PathOf(A), E1), PB = std::filesystem::weakly_canonical(PathOf(B), E2);
  // Paths that cannot be resolved count as different.
  if (E1 || E2) return false;
  return CompareTextByLocale(clUserLocale, true, PA.u16string(), PB.u16string()) == 0;
}

// A second, plain connection to the copy: no schema work, no lock.
class TCopyCheck : public TSQLiteDB {
public:
  // Open runs in this constructor's body, where virtual calls already reach the AfterOpen below.
  explicit TCopyCheck(std::string FileName) : TSQLiteDB(std::move(FileName), false) { Open(); }

protected:
  void AfterOpen() override {}
};

// A table name cannot be a bound parameter, so it is quoted as an SQL identifier with inner quotes
// doubled: a"b becomes "a""b".
std::string QuoteIdent(const std::string& Name) {
  std::string R = "\"";
  for (const char C : Name) R += C == '"' ? std::string("\"\"") : std::string(1, C);
  return R + '"';
}

// Table names with their row counts, in name order.
std::vector<std::pair<std::string, int64_t>> TableCounts(TSQLiteDB& DB) {
  std::vector<std::pair<std::string, int64_t>> Counts;
  DB.FetchTable("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  for (int R = 1; R <= DB.ResultRows(); ++R) Counts.emplace_back(DB.GetResultSet(R), 0);
  // Closed before the same connection runs the count queries.
  DB.CloseTable();
  for (auto& [Name, Count] : Counts) {
    DB.FetchTable("SELECT COUNT(*) FROM " + QuoteIdent(Name));
    Count = std::stoll(DB.GetResultSet(1));
    DB.CloseTable();
  }
  return Counts;
}

void CheckCopy(TSQLiteDB& Source, const std::string& TargetFile) {
  TCopyCheck Copy(TargetFile);
  Copy.FetchTable("PRAGMA integrity_check");
  // SQLite answers a single row "ok" for a sound file, and otherwise rows describing the problems,
  // of which the first is reported.
  const std::string Integrity = Copy.GetResultSet(1);
  Copy.CloseTable();
  if (Integrity != "ok") throw Exception("The copy fails the integrity check: " + Integrity);
  // Names and row counts are compared, not row contents; both lists are in name order, so they
  // match position by position.
  if (TableCounts(Copy) != TableCounts(Source)) throw Exception("The copy does not hold the same rows");
}

}  // namespace

bool DatabaseLocationChanged(const std::string& InForce, const std::string& Entered) {
  return CompareTextByLocale(clUserLocale, true, Utf8ToUtf16(Trimmed(InForce)), Utf8ToUtf16(Trimmed(Entered))) != 0;
}

void CopyDatabaseChecked(TSQLiteDB& Source, const std::string& TargetFile) {
  // Held across both the copy and the comparison, because rows added in between would make the
  // counts differ.
  TSQLiteLock Lock(Source);
  const std::filesystem::path Target = PathOf(TargetFile);
  std::error_code E;
  std::filesystem::create_directories(Target.parent_path(), E);
  if (E) throw Exception("Cannot create the folder " + Utf8Of(Target.parent_path()) + ": " + E.message());
  try {
    Source.CreateBackup(TargetFile, false);
    CheckCopy(Source, TargetFile);
  } catch (...) {
    // The copy's connection is a local of CheckCopy and is destroyed by now. The target is removed
    // whatever it held before, so callers must pass a path with no file yet. The error-code
    // overload keeps the original exception as the one rethrown.
    std::filesystem::remove(Target, E);
    throw;
  }
}

bool RelocateDatabase(IDatabaseMoveHost& Host, TDiskDB& DB, const std::string& NewLocation,
                      const std::string& IniFileName) {
  if (!Host.IsUserAdmin()) {
    Host.ShowError("You must launch this application as an administrator in order to be able to relocate the "
                   "database.");
    return false;
  }
  // An in-memory database has no folder, so the prompt names none and none is opened at the end.
  const bool InMemory = DB.FileName() == ":memory:";
  const std::string OldFolder = InMemory ? std::string() : Utf8Of(PathOf(DB.FileName()).parent_path());
  const std::string Location = Trimmed(NewLocation);
  const std::string Target = DiskDBFileName(Location);
  if (!Host.ConfirmWarning("You have chosen to relocate the database.\r\n\r\nFrom: " + OldFolder +
                           "\r\n\r\nTo: " + Location +
                           "\r\n\r\nThe database will be copied to the new location and checked there; the "
                           "existing files stay where they are. The application will terminate after you "
                           "click OK. Start it again to use the database in its new location."))
    return false;

  bool Copied = false;
  // Noted before TIniFile is used, so the error path can tell a file made here from one that was
  // already there.
  const bool IniExisted = FileExists(IniFileName);
  try {
    // Tested before FileExists, since the file in use exists too and would otherwise be offered as
    // another database.
    if (SamePath(DB.FileName(), Target)) {
      // Nothing to copy: only the setting changes.
    } else if (FileExists(Target)) {
      if (!Host.ConfirmWarning("The folder " + Utf8Of(PathOf(Target).parent_path()) +
                               " already holds a database (" + Target +
                               "). Click OK to use that database from now on; the current one stays where it "
                               "is. Click Cancel to keep everything as it is."))
        return false;
    } else {
      {
        TSQLiteLock Lock(DB);
        DB.FlushUsage();  // the totals still pending belong in the copy
      }
      CopyDatabaseChecked(DB, Target);
      // Set only here: CopyDatabaseChecked removes its own failed copy, and an existing database
      // the user chose must survive a later error.
      Copied = true;
    }
    // The INI file holds every setting from now on, so it is complete before it names the new folder.
    TIniFile Ini(IniFileName);
    SaveConfigTo(Ini, std::nullopt);
    // The trimmed location is stored, not the file name built from it; blank stays blank.
    Ini.WriteString("DB", "Location", Location);
    Ini.UpdateFile();
  } catch (const std::exception& E) {
    std::error_code Ignored;
    if (Copied) std::filesystem::remove(PathOf(Target), Ignored);
    // A half-written INI file of our own would take over the settings at the next start.
    if (!IniExisted) std::filesystem::remove(PathOf(IniFileName), Ignored);
    Host.ShowError("The database was not relocated, and it stays in use where it is.\r\n\r\n" +
                   std::string(E.what()));
    return false;
  }
  if (!OldFolder.empty()) Host.OpenFolder(OldFolder);
  Host.ShutdownAndExit();
  return true;
}
