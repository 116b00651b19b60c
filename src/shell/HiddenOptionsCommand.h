#pragma once
// The hidden options command of the settings window: the settings copied into the grid's working
// copy, and on OK copied back, the database moved when its location changed, and the display options
// applied. Cancel changes nothing.
#include <string>

#include "shell/DatabaseMove.h"
#include "shell/HiddenOptions.h"

class IHiddenOptionsHost : public IDatabaseMoveHost {
public:
  // The command runs only while the settings window is shown.
  virtual bool IsSettingsWindowVisible() = 0;
  // The grid over Options, modal; true for OK.
  virtual bool EditOptions(THiddenOptions& Options) = 0;
  // The display options and the graph window's size limits.
  virtual void ApplyDisplayOptions() = 0;
};

// [DB] Location of IniFileName when the file exists, else empty (the database beside the program).
std::string DatabaseLocationInForce(const std::string& IniFileName);

// The whole command over the process's database and the INI file beside the program.
void RunHiddenOptions(IHiddenOptionsHost& Host, const std::string& IniFileName);
