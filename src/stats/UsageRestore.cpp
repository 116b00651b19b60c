#include "stats/UsageRestore.h"

#include <sqlite3.h>

#include "common/IniFile.h"
#include "common/IniFileStore.h"
#include "engine/ConfigStore.h"
#include "engine/SNMPAuthInfo.h"

namespace {

bool SettingsTableHoldsSettings() {
  const auto Store = OpenConfigStore(csTable);
  TStrings Sections;
  Store->ReadSections(Sections);
  return !Sections.empty();
}

// 0 when the file is no database this library reads.
int BackupPageSize(const std::string& FileName) {
  sqlite3* H = nullptr;
  sqlite3_stmt* S = nullptr;
  int Size = 0;
  if (sqlite3_open_v2(FileName.c_str(), &H, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(H, "PRAGMA page_size", -1, &S, nullptr) == SQLITE_OK && sqlite3_step(S) == SQLITE_ROW)
    Size = sqlite3_column_int(S, 0);
  sqlite3_finalize(S);
  sqlite3_close_v2(H);
  return Size;
}

}  // namespace

std::optional<std::string> RestoreUsage(TDiskDB& DB, const std::string& FileName) {
  TSQLiteLock Guard(DB);
  DB.RestoreBackup(FileName);
  return TakeRestoredUsage(DB);
}

bool RestoresApart(TDiskDB& DB, const std::string& FileName) {
  if (!TUsageReader::Reaches(DB.FileName())) return false;
  const int Size = BackupPageSize(FileName);
  if (Size == 0) return true;  // the copy refuses it with the same error apart
  TSQLiteLock Guard(DB);
  DB.FetchTable("PRAGMA page_size");
  const bool Same = DB.GetResultSet(1) == std::to_string(Size);
  DB.CloseTable();
  return Same;
}

void RestoreUsageFile(const std::string& DatabaseFile, const std::string& FileName) {
  TDiskDB DB(DatabaseFile);
  DB.Open();
  TSQLiteLock Guard(DB);
  DB.RestoreBackup(FileName);
}

std::optional<std::string> TakeRestoredUsage(TDiskDB& DB) {
  TSQLiteLock Guard(DB);
  // The counters of the replaced data would land in the restored rows.
  DB.ResetSession();
  DB.ClearPending();
  if (!SettingsTableHoldsSettings()) {
    // Reading the empty table would reset every setting and drop the password; the settings in use
    // go back into the table just replaced when that is their store. An INI file beside the program
    // was not touched (and writing it whole takes a tenth of a second).
    if (!FileExists(ConfigIniPath())) SaveConfig(csDefault, "");
    return std::nullopt;
  }
  std::string Language;
  LoadConfig(csTable, Language);
  // The router poller works from its own copy of the credentials.
  ApplySNMPSettings();
  return Language;
}
