#pragma once
// What the program plugs into the statistics window: the At a Glance, dial-up sessions and hourly
// rates pages, and the Export, Backup, Restore and Reset commands.
#include <functional>

#include "stats/UsageCommandHooks.h"
#include "stats/win32/TotalsForm.h"

// SaveSettings saves every setting; Hooks reach the main window for the data commands.
TTotalsSeams ProgramTotalsSeams(std::function<void()> SaveSettings, TUsageCommandHooks Hooks);
