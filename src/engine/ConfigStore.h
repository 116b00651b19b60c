#pragma once
// The settings store: the INI file beside the program when it exists (which makes the program
// portable), otherwise the settings table "config" of the usage database; and the load and save of
// every setting through the key table.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/IniFile.h"

// Store modes: 0 the INI file when it exists, else the table; 2 the table in any case.
enum : uint8_t { csDefault = 0, csSecondStore = 1, csTable = 2 };

// The program file's path with the extension ".ini".
std::string ConfigIniPath();
// Opens the table store "config"; installed by the program once the usage database is open.
using TTableStoreFactory = std::function<std::unique_ptr<TCustomIniFile>()>;
void SetConfigTableStore(TTableStoreFactory Factory);
// Installs the table "config" of Database (not owned; it must outlive the settings' use of it).
class TSQLiteDB;
void UseSettingsTable(TSQLiteDB& Database);
// The language a mode-0 save writes as [Main] UserLanguage, nothing when it was loaded from a file
// of the user's (the stored value then stays). Installed by the translation; until then a mode-0
// save writes the UserLanguage passed to it.
using TLanguageToSave = std::function<std::optional<std::string>()>;
void SetLanguageToSave(TLanguageToSave Provider);

// A store object the caller frees. A table store commits only through UpdateFile; freed without
// it, it rolls back.
std::unique_ptr<TCustomIniFile> OpenConfigStore(uint8_t Mode);
// Loads every setting from the store of Mode; returns the stored [Main] UserLanguage.
void LoadConfig(uint8_t Mode, std::string& UserLanguage);
// Saves every setting into the store of Mode as one batch: a failure leaves a table store as it was.
void SaveConfig(uint8_t Mode, const std::string& UserLanguage);

// The loops themselves, over any store. UserLanguage nothing: the key is not written.
void LoadConfigFrom(TCustomIniFile& Store, std::string& UserLanguage);
void SaveConfigTo(TCustomIniFile& Store, const std::optional<std::string>& UserLanguage);

// The user locale's first day of the week, 1 Monday to 7 Sunday; 0 when the locale gives none.
int GetLocaleFirstDayOfWeek();
