#include "shell/win32/ProgramEntry.h"

#include <windows.h>
#include <sddl.h>
#include <shellapi.h>

#include "common/CallQueue.h"
#include "common/Exceptions.h"
#include "common/Language.h"
#include "common/Thread.h"
#include "common/win32/Wide.h"
#include "common/IniFileStore.h"
#include "engine/ConfigStore.h"
#include "engine/ConnectionTables.h"
#include "engine/DiskDB.h"
#include "engine/IgnoreRanges.h"
#include "engine/LanExchange.h"
#include "engine/PacketCapture.h"
#include "engine/MonitoredConnections.h"
#include "engine/PrivateMessages.h"
#include "engine/RouterComm.h"
#include "engine/RouterEntrySource.h"
#include "engine/SNMPAuthInfo.h"
#include "engine/UPnPDiscovery.h"
#include "engine/Shared.h"
#include "platform/Locale.h"
#include "platform/win32/WindowsVersion.h"
#include "shell/DiskDBTotals.h"
#include "shell/GraphSettings.h"
#include "shell/ProgramEntry.h"
#include "shell/UpdateCheck.h"
#include "shell/win32/MainForm.h"
#include "shell/win32/ProgramVersion.h"
#include "stats/EmailAccount.h"
#include "stats/EmailSettings.h"
#include "stats/Quota.h"
#include "stats/QuotaOveruse.h"
#include "stats/win32/EmailSettingsForm.h"
#include "stats/win32/QuotaForm.h"
#include "stats/win32/HourlyRatesPage.h"
#include "stats/win32/TotalsPageContents.h"
#include "tools/ConnMonHosts.h"
#include "tools/ConnMonThread.h"
#include "ui/QuotaReminder.h"
#include "ui/win32/Application.h"
#include "ui/win32/MessageBox.h"

namespace {

// How long the exit waits for workers given up on; their sockets were closed when they were.
constexpr int64_t AbandonedThreadsWaitMs = 2000;

// "major.minor.release" of the program file's version; empty when it has none.
std::string ReadVersionText() {
  try {
    return VersionTextOf(GetProgramVersion());
  } catch (const ECannotReadLocal&) {
    return {};
  }
}

class TWin32EntryHost : public IProgramEntryHost {
public:
  bool AcquireInstanceLock() override {
    // Kept for the life of the process; a session-local name, so other users run their own copy.
    FInstanceLock = CreateMutexW(nullptr, FALSE, ToWide(InstanceLockName(GetMainWindowClassName())).c_str());
    return !(FInstanceLock && GetLastError() == ERROR_ALREADY_EXISTS);
  }

  void HandOverToRunningCopy() override {
    const HWND Running = FindWindowW(ToWide(GetMainWindowClassName()).c_str(), nullptr);
    if (!Running) return;  // still starting up: it will run without our help
    DWORD Pid = 0;
    GetWindowThreadProcessId(Running, &Pid);
    AllowSetForegroundWindow(Pid);
    PostMessageW(Running, TM_SHOWTRAYMENU, 0, 0);
  }

  void InitializeMainUnit() override {
    TaskbarCreatedMessage = RegisterWindowMessageW(L"TaskbarCreated");
    VersionText = ReadVersionText();
    CreateUpdateChecker(VersionText);
    // A portable copy may keep its database elsewhere: [DB] Location of the INI file beside it.
    std::string DBLocation;
    if (FileExists(ConfigIniPath())) DBLocation = TIniFile(ConfigIniPath()).ReadString("DB", "Location", "");
    OpenDiskDB(DBLocation);
    UseSettingsTable(*DiskDB);
    // The objects that load and save a settings section of their own, before the settings are read.
    RegisterConnMonSettings();
    RegisterQuotaSettings();
    RegisterIgnoreRangeSettings();
    RegisterAutoUpdateSettings();
    SetQuotaReminderHooks({[] { return int(QuotaSetup.QuotaReminderType); },
                           [] {
                             int32_t Start = 0, End = 0;
                             QuotaSetup.GetQuotaPeriod(Start, End);
                             return int(End);
                           },
                           [](TDateTime Next, uint8_t Type) {
                             QuotaSetup.QuotaNextNotify = Next;
                             QuotaSetup.QuotaReminderType = Type;
                           }});
    // The over-use warning's mail goes out on its own thread with a copy of the account.
    SetQuotaMailSender([](const std::vector<std::string>& Body, const std::string& Subject) {
      const TEmailAccount A = ReadEmailAccount();
      SendEmail(Body, Subject, A.Recipient, A.Server, A.UserName, A.Password, A.Connection);
    });
    SetQuotaEmailDialog([] { return ShowEmailSettingsDialog(euQuotaWindow); });
    CreateConnectionTables();
    CreatePacketCapture();
    // Counters 0/0 until a router is chosen and monitored; it asks nobody before.
    RouterPoller();
    // The current language is stored, unless it came from a file the user opened.
    SetLanguageToSave([]() -> std::optional<std::string> {
      if (Language().LoadedFromFile()) return std::nullopt;
      return Language().LanguageName();
    });
  }
  void FinalizeMainUnit() override {
    // Threads that write to the database end before it closes.
    StopConnMonThread();
    FreePacketCapture();
    StopSync();
    // The poller reads the discovery's gateways: it stops first.
    FreeRouterPoller();
    FreeUPnPDiscovery();
    FreeConnectionTables();
    CloseDiskDB();
    UpdateChecker.reset();
  }

  void RunApplicationWithoutForms() override {
    Application().Initialize();
    Application().Run();
  }
  // This build has no second settings store to copy from, so there is nothing to convert.
  void RegToSql() override {}

  bool IsWindowsXPOrLater() override { return IsWindowsVersionAtLeast(5, 1); }
  void ShowError(const std::string& Text) override { ShowMessageBox(nullptr, Text, mtError); }
  void UseUserDefaultLocale() override {
    SetThreadLocale(GetUserDefaultLCID());
    SystemLocale().Refresh();
  }

  void CreatePresenceMutexes(const std::string& Name) override {
    // Every user may open them, for synchronisation only. Failures do not matter: nothing tests them.
    PSECURITY_DESCRIPTOR Descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x00100000;;;WD)", SDDL_REVISION_1, &Descriptor, nullptr);
    SECURITY_ATTRIBUTES Attributes{sizeof Attributes, Descriptor, FALSE};
    for (const std::string& N : {Name, "Global\\" + Name})
      FPresence.push_back(CreateMutexW(Descriptor ? &Attributes : nullptr, FALSE, ToWide(N).c_str()));
    if (Descriptor) LocalFree(Descriptor);
  }

  void Sleep(uint32_t Milliseconds) override { ::Sleep(Milliseconds); }
  std::string LoadConfig() override {
    std::string Language;
    ::LoadConfig(csDefault, Language);
    ApplySNMPSettings();
    return Language;
  }
  void StartConnectionMonitor() override { StartConnMonThread(); }
  bool SetLanguage(const std::string& Name) override {
    try {
      Language().SetLanguage(Name);
      return true;
    } catch (const Exception&) {
      return false;
    }
  }
  void WaitForNPFService(uint32_t Seconds) override { TWinPCap::WaitForNPFService(Seconds); }

  void InitializeApplication() override {
    TApplication& A = Application();
    A.Initialize();
    A.Title = "Trafnix";
    A.MainFormOnTaskbar = true;
    A.ShowMainForm = false;
  }
  void CreateMainForm() override {
    const TWindowsVersion V = GetWindowsVersion();
    auto Monitored = std::make_unique<TMonitoredConnections>(SystemIPHelper(), TOSVersion{V.Major, V.Minor},
                                                             CreateSystemAddressChangeWatch());
    Monitored->SetCapture(PacketCapture.get());
    Monitored->List().SetRouterSource(&FRouterEntries);
    Monitored->SetRouterPoller(&RouterPoller());
    // A flush that must land waits for another process's write in brief steps, the messages handled
    // between them.
    const auto Between = [] { Application().ProcessMessages(); };
    FMain = Application().CreateForm<TMainTrafnixForm>(std::move(Monitored),
                                                       std::make_unique<TDiskDBTotals>(*DiskDB, Between));
    // The statistics window's graph, pages and data commands.
    SetHourlyGraphSettings(ApplyHistogramSettings);
    TMainTrafnixForm* Main = FMain;
    SetTotalsSeams(ProgramTotalsSeams([Main] { Main->SaveSettings(); },
                                      {[Between] { DiskDB->FlushUsageInSteps(TDiskDBTotals::TickFlushWaitMs, Between); },
                                       [Main](bool On) { Main->SetSamplingEnabled(On); },
                                       [Main] {
                                         Main->SettingsToControls();
                                         Main->ApplySettings();
                                       }}));
  }
  void CreateGraphForm() override { FMain->CreateGraphForm(); }
  void ApplySettings() override { FMain->ApplySettings(); }
  void ToggleGraph() override { FMain->ActionToggleGraphExecute(); }
  void RunMessageLoop() override {
    Application().Run();
    Application().Finalize();
    // A worker still blocked in Synchronize gets EAbort instead of waiting for a loop that is gone.
    GuiCallQueue().Close();
  }

private:
  HANDLE FInstanceLock = nullptr;
  std::vector<HANDLE> FPresence;
  TMainTrafnixForm* FMain = nullptr;
  // The router's entries of the monitored list; lives as long as the process, as the list may.
  TRouterEntrySource FRouterEntries;
};

std::vector<std::string> CommandLineArgs() {
  std::vector<std::string> Args;
  int Count = 0;
  LPWSTR* Argv = CommandLineToArgvW(GetCommandLineW(), &Count);
  for (int I = 1; Argv && I < Count; ++I) Args.push_back(FromWide(Argv[I]));
  if (Argv) LocalFree(Argv);
  return Args;
}

}  // namespace

int RunTrafnix() {
  // Handles live to the end of the process, as the mutexes must.
  static TWin32EntryHost Host;
  try {
    SetCommandLineArgs(CommandLineArgs());
    const int Code = RunProgramEntry(Host);
    // A worker given up on (a cancelled check, the lookup of a closed window) may still use what
    // static destruction frees: a short wait for it, then, when one still runs, the process ends
    // without that destruction. Everything is saved and closed by now.
    if (!WaitForAbandonedThreads(AbandonedThreadsWaitMs)) ExitProcess(static_cast<UINT>(Code));
    return Code;
  } catch (const std::exception& E) {
    ShowMessageBox(nullptr, E.what(), mtError);
    return 1;
  }
}
