#pragma once
// The dial-up features of the main window: the tray submenu of phone-book entries, dialling an entry
// and then starting the programs the user listed, and the launch list's lines.
#include <functional>
#include <string>
#include <vector>

#include "engine/RasApi.h"

// The tray submenu: the entries, sorted, and which of them are connected now.
struct TDialupMenu {
  bool Visible = false;  // hidden without the features or without a phone book
  std::vector<std::string> Entries;
  std::vector<bool> Active;
};
TDialupMenu BuildDialupMenu(bool ShowDialupFeatures, const IRasApi& Ras = SystemRasApi());
// A click on entry Index: a connected entry is hung up, another one dialled (no launch list).
void DialupMenuClick(const TDialupMenu& Menu, size_t Index, const IRasApi& Ras = SystemRasApi());

// The program of a launch line, found as its icon is: the line without surrounding double quotes;
// while no such file exists, the line is cut at its last space and unquoted again.
struct TLaunchTarget {
  std::string Program;  // the file found, or the last candidate when none exists
  std::string Params;   // what followed the program in the line, leading space included
  bool Found = false;
};
using TFileExists = std::function<bool(const std::string& FileName)>;
TLaunchTarget FindLaunchProgram(const std::string& Line, const TFileExists& FileExists);

// A program chosen with the file dialog, as a launch line: in double quotes (inner ones doubled) when
// it holds a space, so that it is not taken for a shorter program followed by parameters.
std::string LaunchLineOf(const std::string& FileName);

// How a launch line is started: the exact program file (empty: the system searches the bare name)
// and the command line handed to it.
struct TProcessStart {
  std::string Program;
  std::string CommandLine;
};
// False when the line names no file that exists and is no bare program name either: nothing runs.
bool LaunchStartOf(const std::string& Line, const TFileExists& FileExists, TProcessStart& Start);

struct TLaunchHooks {
  TFileExists FileExists;
  // Starts a process; the result does not matter (a line that cannot start is skipped).
  std::function<bool(const TProcessStart&)> StartProcess;
  // The wait window: shown with the first text, its text changed by the later calls, then closed.
  std::function<void(const std::string& Text)> ShowProgress;
  std::function<void()> CloseProgress;
};
// Dials Entry with the system's dialog; when it connects, starts every line of Apps in order. True
// when the connection was made.
bool DialAndLaunch(const std::string& Entry, const std::vector<std::string>& Apps, const TLaunchHooks& Hooks,
                   const IRasApi& Ras = SystemRasApi());
