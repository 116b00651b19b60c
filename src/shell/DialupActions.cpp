/*
 * Builds and serves the dial-up submenu, and starts the programs listed for a connection once it
 * is dialled. A menu click hangs up or dials according to the state recorded when the menu was
 * built. For launching, DialAndLaunch has LaunchStartOf turn each line into a program and its
 * command line, and the hooks start it.
 */
#include "shell/DialupActions.h"

#include <algorithm>

#include "common/Language.h"
#include "engine/RasLogger.h"
#include "engine/SharedRoutines.h"

namespace {
bool Quoted(const std::string& S) { return S.size() >= 2 && S.front() == '"' && S.back() == '"'; }

// Drops the outer quotes and halves doubled ones inside: "a""b" gives a"b. Text not quoted at both
// ends is returned unchanged.
std::string Unquote(const std::string& S) {
  if (!Quoted(S)) return S;
  std::string Out;
  for (size_t I = 1; I + 1 < S.size(); ++I) {
    Out += S[I];
    if (S[I] == '"' && S[I + 1] == '"' && I + 2 < S.size()) ++I;
  }
  return Out;
}
}  // namespace

TDialupMenu BuildDialupMenu(bool ShowDialupFeatures, const IRasApi& Ras) {
  TDialupMenu Menu;
  // Without the features the submenu has nothing to offer, so it is not shown at all.
  if (!ShowDialupFeatures) return Menu;
  std::vector<std::string> Names;
  if (!GetPhonebookEntries(Names, Ras)) return Menu;
  std::sort(Names.begin(), Names.end());
  TRasItemList Connected;
  TRasLogger::GetConnections(Connected, Ras);
  Menu.Visible = true;
  for (const std::string& N : Names) {
    // Entries and Active are filled in step, as DialupMenuClick uses one index for both.
    Menu.Entries.push_back(N);
    Menu.Active.push_back(Connected.ContainsEntry(N));
  }
  return Menu;
}

void DialupMenuClick(const TDialupMenu& Menu, size_t Index, const IRasApi& Ras) {
  if (Index >= Menu.Entries.size()) return;
  if (Menu.Active[Index]) HangUpDialup(Menu.Entries[Index], Ras);
  else DialEntry(Menu.Entries[Index], Ras);
}

// Tries the longest text first and cuts at the last space each round, so a path with spaces needs
// no quotes: C:\My App\a.exe /x fails whole, then matches C:\My App\a.exe. Params keeps its
// leading space, so it can be appended to a program name directly.
TLaunchTarget FindLaunchProgram(const std::string& Line, const TFileExists& FileExists) {
  std::string Part = Line;
  for (;;) {
    TLaunchTarget T{Unquote(Part), Line.substr(Part.size()), false};
    if (!T.Program.empty() && FileExists(T.Program)) return T.Found = true, T;
    const size_t Space = Part.find_last_of(' ');
    if (Space == std::string::npos) return T;
    Part.erase(Space);
  }
}

std::string LaunchLineOf(const std::string& FileName) {
  if (FileName.find(' ') == std::string::npos) return FileName;
  std::string Out = "\"";
  for (char C : FileName) Out += C == '"' ? std::string("\"\"") : std::string(1, C);
  return Out + "\"";
}

bool LaunchStartOf(const std::string& Line, const TFileExists& FileExists, TProcessStart& Start) {
  const TLaunchTarget T = FindLaunchProgram(Line, FileExists);
  if (T.Found) {
    // The program found is the one that runs: the system never guesses it from a path with spaces,
    // and the program sees its own name quoted as its first argument.
    Start = {T.Program, LaunchLineOf(T.Program) + T.Params};
    return true;
  }
  std::string Program, Params;
  SplitCommandLine(Line, Program, Params);
  Program = Unquote(Program);
  // A path was already looked for above and not found; only a bare name may go on to the search
  // path.
  if (Program.empty() || Program.find_first_of("\\/:") != std::string::npos) return false;
  Start = {"", Line};  // a bare name: found along the system's search path
  return true;
}

bool DialAndLaunch(const std::string& Entry, const std::vector<std::string>& Apps, const TLaunchHooks& Hooks,
                   const IRasApi& Ras) {
  // The result speaks for the dialling alone; a line that yields no program is skipped.
  if (!DialEntry(Entry, Ras)) return false;
  if (Apps.empty()) return true;
  for (const std::string& Line : Apps) {
    if (Hooks.ShowProgress) Hooks.ShowProgress(Translate("Launching") + " ...");
    TProcessStart Start;
    if (LaunchStartOf(Line, Hooks.FileExists, Start)) Hooks.StartProcess(Start);
  }
  if (Hooks.CloseProgress) Hooks.CloseProgress();
  return true;
}
