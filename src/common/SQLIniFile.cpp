/*
 * Keeps INI-style settings as rows of one table, keyed by section and parameter, inside one
 * transaction. The constructor takes the lock, turns secure deletion on and begins the batch;
 * Finish, shared by the destructor and the constructor's failure path, undoes what is still
 * pending. Reads and writes use the connection's single prepared query, so a query the caller has
 * open there is finalised by them.
 */
#include "common/SQLIniFile.h"

#include <algorithm>
#include <cctype>

#include "common/SQLiteDB.h"

namespace {
// "Options_2" passes; "2options" and an empty name do not. The casts matter because the character
// tests are undefined for negative values, which a plain char can hold.
bool IsIdentifier(const std::string& S) {
  return !S.empty() && !std::isdigit(static_cast<unsigned char>(S[0])) &&
         std::all_of(S.begin(), S.end(), [](char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; });
}
}  // namespace

TSQLIniFile::TSQLIniFile(TSQLiteDB& Database, std::string TableName)
    : FDatabase(Database), FTableName(std::move(TableName)) {
  if (!IsIdentifier(FTableName)) throw ESQLiteException("Invalid table name: " + FTableName);
  // If anything throws from here on, the destructor does not run, as construction is incomplete;
  // the catch block has to give back the lock and the setting.
  FDatabase.Lock();
  try {
    // Replaced values (a clear password that is now stored protected) must not stay readable in the
    // file's free space.
    FDatabase.FetchTable("PRAGMA secure_delete");
    // Index 0 is the column name, so 1 is the value. Only a setting of "0" is changed and later
    // put back; any other stays as it is.
    FRestoreSecureDelete = FDatabase.GetResultSet(1) == "0";
    FDatabase.CloseTable();
    if (FRestoreSecureDelete) FDatabase.ExecSQL("PRAGMA secure_delete = ON");
    // A BEGIN that fails (another batch is open on this connection) leaves that batch alone.
    FDatabase.BeginTrans();
    FInBatch = true;
    FDatabase.ExecSQL("CREATE TABLE IF NOT EXISTS " + FTableName +
                      "(SECTION TEXT NOT NULL, PARAM TEXT NOT NULL, VALUE TEXT NOT NULL, "
                      "PRIMARY KEY (SECTION, PARAM))");
  } catch (...) {
    Finish();
    throw;
  }
}

TSQLIniFile::~TSQLIniFile() { Finish(); }

// Runs once per object, matching the one Lock. Each step has its own try, so a failed rollback
// does not keep the setting from being restored, and the lock goes last so that no other thread
// gets the connection half-way.
void TSQLIniFile::Finish() noexcept {
  try {
    if (FInBatch) FDatabase.RollbackTrans();
  } catch (...) {
    // nothing to report from here; the library ends a failed transaction itself
  }
  FInBatch = false;
  try {
    if (FRestoreSecureDelete) FDatabase.ExecSQL("PRAGMA secure_delete = OFF");
  } catch (...) {
  }
  FRestoreSecureDelete = false;
  FDatabase.Unlock();
}

void TSQLIniFile::UpdateFile() {
  if (!FInBatch) return;
  FDatabase.CommitTrans();
  // Cleared only after the commit succeeded: if it raises, Finish still rolls back. Writes made
  // after a commit are no longer part of a batch.
  FInBatch = false;
}

std::string TSQLIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                    const std::string& Default) {
  FDatabase.OpenQuery("SELECT VALUE FROM " + FTableName + " WHERE SECTION = ? AND PARAM = ?");
  FDatabase.SetParamAsString(1, Section);
  FDatabase.SetParamAsString(2, Ident);
  // The default stands in for a missing row, not for a stored empty value.
  std::string R = FDatabase.Next() ? FDatabase.GetFieldAsString(0) : Default;
  FDatabase.FreeQuery();
  return R;
}

void TSQLIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  // The primary key on section and parameter makes this replace the row of an existing key instead
  // of adding a second one.
  FDatabase.OpenQuery("INSERT OR REPLACE INTO " + FTableName + " (SECTION, PARAM, VALUE) VALUES (?, ?, ?)");
  FDatabase.SetParamAsString(1, Section);
  FDatabase.SetParamAsString(2, Ident);
  // The column holds no NULL: an empty value stays an empty text whatever the connection binds.
  const bool NullEmpty = FDatabase.NullEmptyStrings;
  FDatabase.NullEmptyStrings = false;
  try {
    FDatabase.SetParamAsString(3, Value);
  } catch (...) {
    // The flag belongs to the connection, which others share, so it is put back when binding fails
    // too.
    FDatabase.NullEmptyStrings = NullEmpty;
    throw;
  }
  FDatabase.NullEmptyStrings = NullEmpty;
  FDatabase.Exec();
  FDatabase.FreeQuery();
}

// Appends to Strings without clearing it. A null Param means the statement has no placeholder. The
// callers' statements have no ORDER BY, so the order of the rows is not fixed.
void TSQLIniFile::ReadColumn(const std::string& SQL, const std::string* Param, TStrings& Strings) {
  FDatabase.OpenQuery(SQL);
  if (Param) FDatabase.SetParamAsString(1, *Param);
  while (FDatabase.Next()) Strings.push_back(FDatabase.GetFieldAsString(0));
  FDatabase.FreeQuery();
}

void TSQLIniFile::ReadSection(const std::string& Section, TStrings& Strings) {
  ReadColumn("SELECT PARAM FROM " + FTableName + " WHERE SECTION = ?", &Section, Strings);
}

void TSQLIniFile::ReadSections(TStrings& Strings) {
  ReadColumn("SELECT DISTINCT SECTION FROM " + FTableName, nullptr, Strings);
}

void TSQLIniFile::ReadSectionValues(const std::string& Section, TStrings& Strings) {
  ReadColumn("SELECT VALUE FROM " + FTableName + " WHERE SECTION = ?", &Section, Strings);
}

void TSQLIniFile::EraseSection(const std::string& Section) {
  FDatabase.OpenQuery("DELETE FROM " + FTableName + " WHERE SECTION = ?");
  FDatabase.SetParamAsString(1, Section);
  FDatabase.Exec();
  FDatabase.FreeQuery();
}

void TSQLIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  FDatabase.OpenQuery("DELETE FROM " + FTableName + " WHERE SECTION = ? AND PARAM = ?");
  FDatabase.SetParamAsString(1, Section);
  FDatabase.SetParamAsString(2, Ident);
  FDatabase.Exec();
  FDatabase.FreeQuery();
}

// Loads every key of the section and compares in memory, so the cost grows with the section.
bool TSQLIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  TStrings Keys;
  ReadSection(Section, Keys);
  return std::find(Keys.begin(), Keys.end(), Ident) != Keys.end();
}
