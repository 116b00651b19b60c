#pragma once
// The system's file dialogs.
#include <windows.h>

#include <string>

// Asks for a file to save to. Filter pairs descriptions and patterns with "|" ("Plain text|*.txt");
// DefaultExt (".txt") is added to a name typed without one; an existing file is confirmed first.
// False when the user cancelled; FileName holds the choice otherwise. FilterIndex, when given,
// receives the chosen filter, counted from 1.
bool PromptForSaveFile(HWND Owner, const std::string& Filter, const std::string& DefaultExt, std::string& FileName,
                       int* FilterIndex = nullptr);
