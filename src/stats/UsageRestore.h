#pragma once
// Putting a backup in place of the usage database, settings table included.
#include <optional>
#include <string>

#include "engine/DiskDB.h"

// Under the lock: the backup is checked and copied over the database (a bad file raises and leaves
// the data as it was); then the pending and session totals are dropped. When the backup holds
// settings, every setting is read from its settings table and the SNMP credentials are taken up, and
// the restored [Main] UserLanguage is returned (empty: none). A backup without settings (one made
// while they lived in the INI file) leaves them as they are and stores them again: nothing returned.
std::optional<std::string> RestoreUsage(TDiskDB& DB, const std::string& FileName);
