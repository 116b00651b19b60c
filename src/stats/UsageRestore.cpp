#include "stats/UsageRestore.h"

#include "common/IniFile.h"
#include "engine/ConfigStore.h"
#include "engine/SNMPAuthInfo.h"

namespace {

bool SettingsTableHoldsSettings() {
  const auto Store = OpenConfigStore(csTable);
  TStrings Sections;
  Store->ReadSections(Sections);
  return !Sections.empty();
}

}  // namespace

std::optional<std::string> RestoreUsage(TDiskDB& DB, const std::string& FileName) {
  TSQLiteLock Guard(DB);
  DB.RestoreBackup(FileName);
  // The counters of the replaced data would land in the restored rows.
  DB.ResetSession();
  DB.ClearPending();
  if (!SettingsTableHoldsSettings()) {
    // Reading the empty table would reset every setting and drop the password; the settings in use
    // go back into their store, which may be the table just replaced.
    SaveConfig(csDefault, "");
    return std::nullopt;
  }
  std::string Language;
  LoadConfig(csTable, Language);
  // The router poller works from its own copy of the credentials.
  ApplySNMPSettings();
  return Language;
}
