#pragma once
// Putting a backup in place of the usage database, settings table included.
#include <string>

#include "engine/DiskDB.h"

// Under the lock: the backup is checked and copied over the database (a bad file raises and leaves
// the data as it was); then the pending and session totals are dropped and every setting is read
// from the restored settings table. Returns the restored [Main] UserLanguage (empty: none).
std::string RestoreUsage(TDiskDB& DB, const std::string& FileName);
