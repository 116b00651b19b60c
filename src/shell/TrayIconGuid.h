#pragma once
// The tray icon's identity: copies of the program started from one folder present the same icon to
// the shell, copies in other folders other ones.
#include <array>
#include <cstdint>
#include <string>

// The program file's folder: the path without the file name and without a trailing backslash.
std::string ProgramFolderOf(const std::string& ProgramPath);
// The MD5 digest of the UTF-8 folder, upper-cased as the user's locale does, in memory order.
std::array<uint8_t, 16> TrayIconGuidFor(const std::string& ProgramPath);
