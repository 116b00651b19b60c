#pragma once
// The system's file dialogs.
#include <windows.h>

#include <string>

// Asks for a file to save to. Filter pairs descriptions and patterns with "|" ("Plain text|*.txt");
// DefaultExt (".txt") is added to a name typed without one; an existing file is confirmed first.
// False when the user cancelled; FileName holds the choice otherwise.
bool PromptForSaveFile(HWND Owner, const std::string& Filter, const std::string& DefaultExt, std::string& FileName);

// The full form of the file dialogs: an open dialog (the file must exist) or a save dialog (an
// existing file is confirmed first); the current folder is left unchanged in both.
struct TFileDialogOptions {
  bool Save = false;
  std::string Filter;      // "Plain text|*.txt|CSV|*.csv"
  std::string DefaultExt;  // ".txt"; empty: none
  std::string Title;       // empty: the system's
  std::string InitialDir;  // empty: the system's choice
  int FilterIndex = 1;     // 1-based: the file type chosen at the start, and the user's choice after
};
bool PromptForFile(HWND Owner, TFileDialogOptions& Options, std::string& FileName);

// Asks for an existing file to open, with the same filter form. False when the user cancelled.
bool PromptForOpenFile(HWND Owner, const std::string& Filter, std::string& FileName);
