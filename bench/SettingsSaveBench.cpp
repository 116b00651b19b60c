// The save of every setting into the settings INI file (as closing a window does), under Wine or
// Windows: into a new file, into a file holding only a few [Main] keys, and again into the file the
// first save left, which holds every key:
//   cmake --build --preset win64 --target settings_save_bench
//   wine64 build/win64/bench/settings_save_bench.exe
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "common/IniFileStore.h"
#include "common/win32/Wide.h"
#include "engine/ConfigStore.h"
#include "engine/SettingsKeys.h"

namespace {
double SaveMs(const std::string& Path) {
  const auto Start = std::chrono::steady_clock::now();
  TIniFile Ini(Path);
  SaveConfigTo(Ini, std::string("English"));
  Ini.UpdateFile();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}
}  // namespace

int main() {
  ResetSettingsToDefaults();
  wchar_t Temp[MAX_PATH];
  GetTempPathW(MAX_PATH, Temp);
  const std::string Path = FromWide(Temp) + "settings_save_bench.ini";
  const struct {
    const char* Name;
    const char* Start;  // nullptr: no file
  } Cases[] = {{"a new file", nullptr},
               {"a few [Main] keys", "[Main]\r\nUserLanguage=English\r\nHideNotificationAreaIcon=0\r\n"}};
  for (const auto& C : Cases) {
    constexpr int Runs = 5;
    double First = 0, FirstLongest = 0, Again = 0;
    for (int I = 0; I < Runs; ++I) {
      DeleteFileW(ToWide(Path).c_str());
      if (C.Start) std::ofstream(Path, std::ios::binary) << C.Start;
      const double Ms = SaveMs(Path);
      First += Ms;
      FirstLongest = std::max(FirstLongest, Ms);
      Again += SaveMs(Path);
    }
    TIniFile Ini(Path);
    TStrings Sections;
    Ini.ReadSections(Sections);
    size_t Keys = 0, MainKeys = 0;
    for (const auto& S : Sections) {
      TStrings K;
      Ini.ReadSection(S, K);
      Keys += K.size();
      if (S == "Main") MainKeys = K.size();
    }
    std::printf("%-18s first save %6.1f ms (longest %6.1f), next save %5.1f ms; %zu keys in %zu sections, %zu in [Main]\n",
                C.Name, First / Runs, FirstLongest, Again / Runs, Keys, Sections.size(), MainKeys);
  }
  DeleteFileW(ToWide(Path).c_str());
}
