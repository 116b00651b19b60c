#include "shell/HiddenOptionsCommand.h"

#include "common/IniFileStore.h"
#include "engine/DiskDB.h"
#include "engine/LanExchange.h"

std::string DatabaseLocationInForce(const std::string& IniFileName) {
  return FileExists(IniFileName) ? TIniFile(IniFileName).ReadString("DB", "Location", "") : std::string();
}

void RunHiddenOptions(IHiddenOptionsHost& Host, const std::string& IniFileName) {
  if (!Host.IsSettingsWindowVisible()) return;
  const std::string InForce = DatabaseLocationInForce(IniFileName);
  THiddenOptions Options;
  Options.LoadFromSettings(InForce);
  if (!Host.EditOptions(Options)) return;
  Options.SaveToSettings();
  ApplyLanExchangeSettings();  // the broadcast target is one of these options
  // A refused or failed move keeps the other options of the same OK.
  if (DiskDB && DatabaseLocationChanged(InForce, Options.DBLocation()) &&
      RelocateDatabase(Host, *DiskDB, Options.DBLocation(), IniFileName))
    return;  // the program is ending: nothing is left to show
  Host.ApplyDisplayOptions();
}
