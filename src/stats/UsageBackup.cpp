#include "stats/UsageBackup.h"

#include <filesystem>

#include "common/Language.h"

namespace {

void RefuseTheDatabaseItself(const std::string& DatabaseFile, const std::string& FileName) {
  std::error_code E;
  const auto Path = [](const std::string& N) { return std::filesystem::path(std::u8string(N.begin(), N.end())); };
  if (std::filesystem::equivalent(Path(FileName), Path(DatabaseFile), E))
    throw Exception(Translate("A backup cannot replace the database it is made of"));
}

}  // namespace

void BackupUsage(TDiskDB& DB, const std::string& FileName) {
  RefuseTheDatabaseItself(DB.FileName(), FileName);
  TSQLiteLock Guard(DB);
  DB.CreateBackup(FileName, true);
}

void BackupUsageFile(const std::string& DatabaseFile, const std::string& FileName) {
  RefuseTheDatabaseItself(DatabaseFile, FileName);
  TUsageReader Source(DatabaseFile);
  Source.Open();
  TSQLiteLock Guard(Source);
  Source.CreateBackup(FileName, true);
}
