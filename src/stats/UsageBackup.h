#pragma once
// Backup and restore of the whole usage database.
#include <string>

#include "engine/DiskDB.h"

// A complete, compacted copy of the database in FileName, under the lock. The database's own file
// is refused: copying onto it would destroy it.
void BackupUsage(TDiskDB& DB, const std::string& FileName);
