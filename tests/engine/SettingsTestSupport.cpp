/*
 * Puts the process-wide clock, locale, screen and settings into a known state for one test, undoes
 * that afterwards, and reads and writes whole files in binary, so that line ends stay as they are.
 */
#include "SettingsTestSupport.h"

#include <fstream>
#include <sstream>

#include "engine/SettingsLists.h"

TSettingsWorld::TSettingsWorld() {
  SetClock(&Clock);
  SetLocale(&Locale);
  SetScreenInfo(&Screen);
  ResetSettingsToDefaults();
}

TSettingsWorld::~TSettingsWorld() {
  ResetSettingsToDefaults();
  ColumnWidthIni.Clear();
  AutoReportList.clear();
  SyncWithHosts.Items.clear();
  // These pointed into members of this object, so they must be cleared before it is gone.
  SetScreenInfo(nullptr);
  SetLocale(nullptr);
  SetClock(nullptr);
}

std::string ReadWholeFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

void WriteWholeFile(const std::string& Path, const std::string& Text) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out << Text;
}
