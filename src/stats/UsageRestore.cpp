#include "stats/UsageRestore.h"

#include "engine/ConfigStore.h"

std::string RestoreUsage(TDiskDB& DB, const std::string& FileName) {
  TSQLiteLock Guard(DB);
  DB.RestoreBackup(FileName);
  // The counters of the replaced data would land in the restored rows.
  DB.ResetSession();
  DB.ClearPending();
  std::string Language;
  LoadConfig(csTable, Language);
  return Language;
}
