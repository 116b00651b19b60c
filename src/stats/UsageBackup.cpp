/*
 * Copies the usage database to a file, after refusing the database itself as the target.
 */
#include "stats/UsageBackup.h"

#include <filesystem>

#include "common/Language.h"

void BackupUsage(TDiskDB& DB, const std::string& FileName) {
  std::error_code E;
  const auto Path = [](const std::string& N) { return std::filesystem::path(std::u8string(N.begin(), N.end())); };
  // With the error code passed, a target that does not exist yet compares as different instead of
  // throwing.
  if (std::filesystem::equivalent(Path(FileName), Path(DB.FileName()), E))
    throw Exception(Translate("A backup cannot replace the database it is made of"));
  TSQLiteLock Guard(DB);
  DB.CreateBackup(FileName, true);
}
