#pragma once
// Windows that change settings by themselves (a password turned into its hash, a quota reminder)
// have them saved by the main window, which installs its save here.
#include <functional>

void SetSettingsSaver(std::function<void()> Save);
// Runs the installed save; nothing when none is installed.
void SaveAllSettings();
