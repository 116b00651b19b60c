#include "SettingsTestSupport.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>

#include "engine/SettingsLists.h"

TScratchDir::TScratchDir() {
  static std::atomic<int> N{0};
  FPath = std::filesystem::temp_directory_path() /
          ("trafnix-settings-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" + std::to_string(N++));
  std::filesystem::remove_all(FPath);
  std::filesystem::create_directories(FPath);
}

TScratchDir::~TScratchDir() {
  std::error_code E;
  std::filesystem::remove_all(FPath, E);
}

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
