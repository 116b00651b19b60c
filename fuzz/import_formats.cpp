// Files of other traffic meters that the user imports: the hourly backup and the daily export, each
// decoded as its byte-order mark says, parsed, and written into a real usage database (rolled back).
#include "common/Exceptions.h"
#include "engine/DiskDB.h"
#include "stats/UsageImport.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const std::unique_ptr<TDiskDB> DB = [] {
    SetDiskDBWarning([](const std::string&) {});
    return TDiskDB::OpenDatabase(ScratchFile("usage.db"));
  }();
  if (Size == 0) return 0;
  const bool NetMeter = Data[0] & 1;
  const std::string File = ScratchFile("import.txt");
  if (FILE* F = std::fopen(File.c_str(), "wb")) {
    std::fwrite(Data + 1, 1, Size - 1, F);
    std::fclose(F);
  }
  const std::vector<std::string> Lines = ReadImportLines(File);
  TSQLiteLock Guard(*DB);
  DB->BeginTrans();
  try {
    if (NetMeter) ImportNetMeter(*DB, Lines, "user");
    else ImportDUMeter(*DB, Lines, "user");
  } catch (const EConvertError&) {
  }
  DB->RollbackTrans();
  return 0;
}
