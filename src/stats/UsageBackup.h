#pragma once
// Backup and restore of the whole usage database.
#include <string>

#include "engine/DiskDB.h"

// A complete, compacted copy of the database in FileName, under the lock. The database's own file
// is refused: copying onto it would destroy it.
void BackupUsage(TDiskDB& DB, const std::string& FileName);
// The same from the database's file through a connection of its own, on any thread: the copy holds
// the rows written when it begins.
void BackupUsageFile(const std::string& DatabaseFile, const std::string& FileName);
