#pragma once
// The Windows side of the shared routines: running files through the shell, the user's token,
// Windows versions and list-view column widths.
#include <windows.h>

#include <cstdint>
#include <string>

// Opens or runs FileName through the shell with the default verb; the result code (above 32 is
// success).
uint32_t ShellLaunch(const std::string& FileName, const std::string& Params);
// ShellLaunch, reporting a failure in an error box "Unable to launch %s: %s".
void LaunchFile(const std::string& FileName, const std::string& Params);
void OpenOnlineManual(const std::string& LanguageName);
// The shell's Properties dialog of a file.
void ShowFileProperties(const std::string& FileName);

// Membership of the process token in a built-in group; false on any failure.
bool IsInBuiltinGroup(uint32_t RID);
bool IsUserAdmin();
// Enables "SeShutdownPrivilege" in the process token.
void EnableShutdownPrivilege();

bool IsWindowsXPOrLater();
bool IsWindowsVistaOrLater();
bool IsWindows7OrLater();

// The host name when Text is a URL, else Text.
std::string ExtractURLHost(const std::string& Text);

// Gives all columns of a report-style list view the same width; nothing without columns.
void FitListViewColumns(HWND ListView);
