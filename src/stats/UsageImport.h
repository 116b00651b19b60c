#pragma once
// Imports of two other traffic meters' export files into the usage database: hourly backups
// (*.sqbackup: YYYYMMDDHH, sent, received, dial-up seconds) and daily exports (*.csv: a header line,
// then date, received, sent). Every day named in a file loses all its rows, of every user, and gets
// the file's rows under the local user's name. A file with any bad line changes nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/DiskDB.h"
#include "stats/UsageCommandHooks.h"

enum TImportKind : uint8_t { ikDUMeter = 0, ikNetMeter = 1 };

// The file's lines as UTF-8: the encoding follows a byte-order mark (UTF-8, UTF-16 LE or BE), else
// the system's ANSI code page.
std::vector<std::string> ReadImportLines(const std::string& FileName);

struct TImportedHour {
  int32_t Day = 0;
  int32_t Hour = 0;
  uint64_t In = 0, Out = 0;
  uint32_t DialupSeconds = 0;
};
// The rows of a file in file order; a bad line raises EConvertError naming its line number.
std::vector<TImportedHour> ParseDUMeter(const std::vector<std::string>& Lines);
std::vector<TImportedHour> ParseNetMeter(const std::vector<std::string>& Lines);

// The rows written inside the caller's transaction: each day wiped the first time it occurs.
void ImportDUMeter(TDiskDB& DB, const std::vector<std::string>& Lines, const std::string& UserName);
void ImportNetMeter(TDiskDB& DB, const std::vector<std::string>& Lines, const std::string& UserName);

// Reads and imports the file in one transaction under the lock with the tick detached; any failure
// rolls the whole import back and passes on. UserName: the Windows user.
void ImportFile(TDiskDB& DB, const std::string& FileName, TImportKind Kind, const std::string& UserName,
                const TUsageCommandHooks& Hooks);
