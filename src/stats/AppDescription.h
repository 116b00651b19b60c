#pragma once
// The file description of a program file, from its version information, as reports name applications.
#include <string>

// The description of the program file ImageName (a full path), read once per name and kept; empty
// when the file has none or cannot be read. Safe from any thread.
std::string CachedFileDescription(const std::string& ImageName);
// The description read now, without the cache; the system's part.
std::string ReadFileDescription(const std::string& ImageName);
