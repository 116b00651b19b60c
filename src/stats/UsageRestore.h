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

// The same in two steps, so that the copy, seconds for years of rows, leaves the shared connection
// alone: the backup is put in place of DatabaseFile's data through a connection of its own (on any
// thread), then TakeRestoredUsage drops the shared connection's totals and takes up the settings.
// Apart only where another connection reaches the file and the backup's pages have the database's
// size (a copy between sizes needs the file to itself).
bool RestoresApart(TDiskDB& DB, const std::string& FileName);
void RestoreUsageFile(const std::string& DatabaseFile, const std::string& FileName);
std::optional<std::string> TakeRestoredUsage(TDiskDB& DB);
