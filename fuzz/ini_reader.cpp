// The settings INI file as the user or another program left it: sections, keys, every typed read,
// and each row of the settings table read as the program loads it.
#include <algorithm>

#include "common/IniFileStore.h"
#include "engine/SettingsKeys.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string File = ScratchFile("settings.ini");
  if (FILE* F = std::fopen(File.c_str(), "wb")) {
    std::fwrite(Data, 1, Size, F);
    std::fclose(F);
  }
  TIniFile Ini(File);
  // The typed reads and the settings table read a copy in memory: the same values, without a file
  // read each.
  TMemIniFile Copy;
  TStrings Sections;
  Ini.ReadSections(Sections);
  for (const std::string& S : Sections) {
    TStrings Keys, Values;
    Ini.ReadSection(S, Keys);
    Ini.ReadSectionValues(S, Values);
    for (const std::string& K : Keys) {
      Copy.WriteString(S, K, Ini.ReadString(S, K, ""));
      Copy.ReadInteger(S, K, 0);
      Copy.ReadBool(S, K, false);
      Copy.ReadFloat(S, K, 0);
      Copy.ReadDate(S, K, 0);
      Copy.ReadDateTime(S, K, 0);
    }
  }
  // Rows of sections the file lacks read their defaults; only the others read text.
  for (const TSettingKey& K : SettingKeys())
    if (K.Type != ktHandler && std::any_of(Sections.begin(), Sections.end(), [&](const std::string& S) { return SameTextAscii(S, K.Section); }))
      ReadSettingValue(Copy, K);
  return 0;
}
