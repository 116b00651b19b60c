#pragma once
// Shared pieces of the settings tests: a scratch folder, fixed locale, clock and screen, and a store
// that records the order of its writes.
#include <string>
#include <vector>

#include "common/IniFile.h"
#include "engine/SettingsKeys.h"
#include "platform/Clock.h"
#include "platform/FakeClock.h"
#include "platform/Locale.h"
#include "platform/Screen.h"

#include "../common/TempFolder.h"
#include "../common/SQLiteTestDB.h"

// Keeps every write in order as "Section.Key".
class TRecordingIniFile : public TMemIniFile {
public:
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override {
    Writes.push_back(Section + "." + Ident);
    TMemIniFile::WriteString(Section, Ident, Value);
  }
  std::vector<std::string> Writes;
};

// A fixed world for one test: a clock at 2024-06-15 12:00, a US locale, one 1920x1080 monitor, and
// every setting at its default before and after.
class TSettingsWorld {
public:
  TSettingsWorld();
  ~TSettingsWorld();
  TFakeClock Clock{TLocalTime{2024, 6, 15, 12, 0, 0, 0}};
  TFixedLocale Locale;
  TScreenInfo Screen{1920, 1080, {{0, 0, 1920, 1080}}};
};

std::string ReadWholeFile(const std::string& Path);
void WriteWholeFile(const std::string& Path, const std::string& Text);
