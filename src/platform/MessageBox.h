#pragma once
// Message boxes that need no window of the program's own.
#include <string>

// A warning box (warning icon, OK) on Windows; a line on the error stream on the host.
void ShowWarningBox(const std::string& Text);
// An error box (error icon, OK, no owner window) on Windows; a line on the error stream on the host.
void ShowErrorBox(const std::string& Text);
