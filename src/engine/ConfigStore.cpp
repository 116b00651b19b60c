/*
 * Chooses the store for the settings and moves them between it and the program's variables.
 * LoadConfig and SaveConfig open a store, run the loop over the key table and finish with
 * UpdateFile. Keys are routed by type: section handlers do their own reading and writing, the user
 * language passes through a parameter, and the rest go to variables. The table factory must be
 * installed before a store is opened, unless default mode finds the INI file.
 */
#include "engine/ConfigStore.h"

#include <mutex>

#include "common/Exceptions.h"
#include "engine/Settings.h"
#include "common/IniFileStore.h"
#include "common/SQLIniFile.h"
#include "engine/SettingsKeys.h"
#include "platform/Locale.h"
#include "platform/Process.h"

namespace {
TTableStoreFactory TableStoreFactory;
TLanguageToSave LanguageToSave;
}  // namespace

std::string ConfigIniPath() {
  std::string P = ProgramPath();
  const size_t Slash = P.find_last_of("\\/");
  const size_t Dot = P.find_last_of('.');
  // A dot counts only after the last slash: "C:\a.b\prog" just gains ".ini", while "prog.exe"
  // loses ".exe" first.
  if (Dot != std::string::npos && (Slash == std::string::npos || Dot > Slash)) P.erase(Dot);
  return P + ".ini";
}

void SetConfigTableStore(TTableStoreFactory Factory) { TableStoreFactory = std::move(Factory); }
void UseSettingsTable(TSQLiteDB& Database) {
  SetConfigTableStore([&Database] { return std::make_unique<TSQLIniFile>(Database, "config"); });
}

void SetLanguageToSave(TLanguageToSave Provider) { LanguageToSave = std::move(Provider); }

std::unique_ptr<TCustomIniFile> OpenConfigStore(uint8_t Mode) {
  // This build has no second store for "regtosql" to copy from.
  Assert(Mode == csDefault || Mode == csTable, "ConfigStore", 40);
  if (Mode == csDefault) {
    const std::string Ini = ConfigIniPath();
    if (FileExists(Ini)) return std::make_unique<TIniFile>(Ini);
  }
  if (!TableStoreFactory) throw Exception("The settings table is not available");
  return TableStoreFactory();
}

void LoadConfigFrom(TCustomIniFile& Store, std::string& UserLanguage) {
  UserLanguage.clear();
  const void* ClearedSet = nullptr;  // a bit set starts empty; its keys set the bits that read true
  for (const TSettingKey& K : SettingKeys()) {
    // The clear runs when K.Var changes, so another set's bit keys must not come between those of
    // one set in SettingKeys: a second clear would lose bits already loaded.
    if (K.Type == ktBit && K.Var != ClearedSet) {
      std::lock_guard<std::mutex> G(SettingsLock);
      *static_cast<uint8_t*>(K.Var) = 0;
      ClearedSet = K.Var;
    }
    if (K.Type == ktHandler) {
      if (const auto& Load = SectionHandler(K.Key).Load) Load(Store);
    } else if (K.Type == ktUserLanguage) {
      UserLanguage = ReadSettingValue(Store, K).S;
    } else {
      SetVariable(K, ReadSettingValue(Store, K));
    }
  }
}

void SaveConfigTo(TCustomIniFile& Store, const std::optional<std::string>& UserLanguage) {
  for (const TSettingKey* K : SaveOrder()) {
    if (K->Type == ktHandler) {
      if (const auto& Save = SectionHandler(K->Key).Save) Save(Store);
    } else if (K->Type == ktUserLanguage) {
      if (UserLanguage) WriteSettingValue(Store, *K, TSettingValue{0, 0, *UserLanguage, {}});
    } else {
      WriteSettingValue(Store, *K, GetVariable(*K));
    }
  }
}

void LoadConfig(uint8_t Mode, std::string& UserLanguage) {
  auto Store = OpenConfigStore(Mode);
  LoadConfigFrom(*Store, UserLanguage);
  Store->UpdateFile();  // keeps a settings table created by this first use
}

void SaveConfig(uint8_t Mode, const std::string& UserLanguage) {
  std::optional<std::string> Language = UserLanguage;
  // In default mode the provider's answer replaces the argument, even when that answer is nothing.
  if (Mode == csDefault && LanguageToSave) Language = LanguageToSave();
  auto Store = OpenConfigStore(Mode);
  SaveConfigTo(*Store, Language);
  Store->UpdateFile();
}

int GetLocaleFirstDayOfWeek() {
  // A digit of 0 becomes 1 and 6 becomes 7, which leaves 0 free to mean that the locale gives
  // none.
  const int Digit = Locale().Formats()->FirstDayOfWeek;
  if (Digit < 0) return 0;
  Assert(Digit <= 6, "ConfigStore", 350);
  return Digit + 1;
}
