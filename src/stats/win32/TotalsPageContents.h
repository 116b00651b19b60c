#pragma once
// What the program plugs into the statistics window: the At a Glance, dial-up sessions and hourly
// rates pages, and the Export, Backup, Restore and Reset commands.
#include <functional>

#include "stats/UsageCommandHooks.h"
#include "stats/win32/TotalsForm.h"
#include "stats/win32/UsageCommands.h"

// Export of the page in view through UI's dialogs; a page without a list exports nothing.
void ExportActivePage(TTotalsForm& Form, TUsageCommandUI& UI);

// SaveSettings saves every setting; Hooks reach the main window for the data commands.
TTotalsSeams ProgramTotalsSeams(std::function<void()> SaveSettings, TUsageCommandHooks Hooks);
