// The commands of the tray menu, and the dial-up dial with its launch list.
#include <memory>

#include "common/Language.h"
#include "common/ReentryGuard.h"
#include "common/win32/Wide.h"
#include "engine/Settings.h"
#include "engine/win32/ShellRoutines.h"
#include "shell/DialupActions.h"
#include "shell/ProgramEntry.h"
#include "shell/win32/AboutForm.h"
#include "shell/win32/HiddenOptionsForm.h"
#include "shell/win32/MainForm.h"
#include "stats/win32/QuotaForm.h"
#include "stats/win32/TotalsForm.h"
#include "tools/win32/ConnMonForm.h"
#include "tools/win32/NetStatForm.h"
#include "tools/win32/PingForm.h"
#include "tools/win32/SpeedMeterForm.h"
#include "tools/win32/TraceRouteForm.h"
#include "ui/win32/PasswordInput.h"
#include "ui/win32/ProgressWindow.h"

void TMainTrafnixForm::ActionResetGraphExecute() {
  FTick.MeanIn.Clear();
  FTick.MeanOut.Clear();
  if (FGraphForm) FGraphForm->Histogram().Clear();
  if (FTrayHistogram) FTrayHistogram->Clear();
}

void TMainTrafnixForm::ToggleClickThrough() {
  if (!EnableTransparent) return;
  EnableClickThrough = !EnableClickThrough;
  if (FGraphForm) FGraphForm->SetClickThrough(EnableClickThrough);
  if (OnClickThroughChanged) OnClickThroughChanged(EnableClickThrough);
}

// A new one every time.
void TMainTrafnixForm::ActionSpeedMeterExecute() { ShowSpeedMeter(); }
void TMainTrafnixForm::ActionAboutExecute() { ShowAboutBox(); }

void TMainTrafnixForm::ActionQuotaExecute() {
  // Its modal loop still delivers hot keys and menu commands here: one quota window at a time.
  const TReentryGuard Guard(FQuotaShown);
  if (!Guard.Entered()) return;
  ShowQuotaForm(Handle());
  SaveSettings();
}

void TMainTrafnixForm::ActionSettingsExecute() {
  CheckPassword(Handle(), UserPass);  // EAbort when refused: nothing happens
  ShowSettingsWindow();
}

// Brought to the front when open, else made with the tool's settings.
void TMainTrafnixForm::ActionTraceRouteExecute() { ShowTraceRouteForm(); }
void TMainTrafnixForm::ActionPingExecute() { ShowPingForm(); }

// Read-only mode hides the commands that change the usage data.
void TMainTrafnixForm::ActionUsageStatsExecute() { ShowTotalsForm(ReadOnlyMode); }

void TMainTrafnixForm::ActionNetStatExecute() { ShowNetStatForm(); }

void TMainTrafnixForm::ActionConnectionMonitorExecute() { ShowConnMonForm(); }

// Only from the settings window while it is shown.
void TMainTrafnixForm::ActionHiddenOptionsExecute() { ShowHiddenOptions(*this); }

void TMainTrafnixForm::ActionHelpExecute() { OpenOnlineManual(Language().LanguageName()); }

namespace {
bool IsFile(const std::string& Name) {
  const DWORD A = GetFileAttributesW(ToWide(Name).c_str());
  return A != INVALID_FILE_ATTRIBUTES && !(A & FILE_ATTRIBUTE_DIRECTORY);
}

// No inherited handles, no flags, this program's environment and folder; nothing waits for it.
bool StartLaunchProcess(const TProcessStart& Start) {
  const std::wstring Program = ToWide(Start.Program);
  std::wstring Line = ToWide(Start.CommandLine);
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  PROCESS_INFORMATION Info{};
  if (!CreateProcessW(Program.empty() ? nullptr : Program.c_str(), Line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &Startup, &Info))
    return false;
  CloseHandle(Info.hThread);
  CloseHandle(Info.hProcess);
  return true;
}
}  // namespace

bool TMainTrafnixForm::DialAndLaunch(const std::string& Entry) {
  std::unique_ptr<TProgressWindow> Wait;
  TLaunchHooks Hooks;
  Hooks.FileExists = IsFile;
  Hooks.StartProcess = StartLaunchProcess;
  Hooks.ShowProgress = [&](const std::string& Text) {
    if (!Wait) Wait = std::make_unique<TProgressWindow>(this);
    Wait->SetLabelText(Text);
  };
  Hooks.CloseProgress = [&] { Wait.reset(); };
  return ::DialAndLaunch(Entry, CopySetting(DialLaunchApps), Hooks, *Ras);
}
