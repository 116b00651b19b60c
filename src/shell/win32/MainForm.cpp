#include "shell/win32/MainForm.h"

#include <utility>

#include "common/Barrier.h"
#include "common/Exceptions.h"
#include "common/Language.h"
#include "common/win32/Wide.h"
#include "engine/AdapterList.h"
#include "engine/ConnectionTables.h"
#include "engine/ConfigStore.h"
#include "engine/DiskDB.h"
#include "engine/IgnoreRanges.h"
#include "engine/LanExchange.h"
#include "engine/MonitoredConnections.h"
#include "engine/RouterComm.h"
#include "engine/PacketCapture.h"
#include "engine/RasLogger.h"
#include "engine/PrivateMessages.h"
#include "engine/Settings.h"
#include "engine/Shared.h"
#include "engine/SharedRoutines.h"
#include "platform/Locale.h"
#include "platform/win32/WindowsVersion.h"
#include "shell/GraphHelpers.h"
#include "shell/InfoText.h"
#include "shell/ProgramEntry.h"
#include "shell/TickSeams.h"
#include "shell/UpdateCheck.h"
#include "shell/SetupWizard.h"
#include "shell/win32/AboutForm.h"
#include "shell/win32/SetupWizardForm.h"
#include "shell/win32/UpdateCheckWindows.h"
#include "stats/win32/QuotaForm.h"
#include "tools/win32/PingForm.h"
#include "tools/win32/SpeedMeterForm.h"
#include "tools/win32/TraceRouteForm.h"
#include "stats/win32/QuotaOveruseWarning.h"
#include "ui/win32/Application.h"
#include "ui/SettingsSaver.h"
#include "ui/win32/MessageBox.h"
#include "ui/win32/PasswordInput.h"

namespace {
HICON SystemIcon(LPCWSTR Id) { return CopyIcon(LoadIconW(nullptr, Id)); }
}  // namespace

TMainTrafnixForm::TMainTrafnixForm(std::unique_ptr<ITickAdapters> Adapters, std::unique_ptr<IPendingTotals> Totals)
    : FAdapters(Adapters ? std::move(Adapters) : std::make_unique<TNoAdapters>()),
      FTotals(Totals ? std::move(Totals) : std::make_unique<TNoPendingTotals>()),
      FTick(TTickParts{*FAdapters, *FTotals, *this, *this, *this}),
      FLife(*this),
      FLanguageMenu(Language(), [this] { LanguageChanged(); }) {
  // Nothing fires before the objects it uses exist: the end of creation enables the timers.
  for (TTimer* T : {&Timer, &FCaptureRetryTimer}) {
    T->SetEnabled(false);
    T->SetInterval(1000);
  }
  Timer.OnTimer = [this] { EverySecond(); };
  TimerClick.SetEnabled(false);
  TimerClick.OnTimer = [this] { FClicks.ClickTimer(); };
  FCaptureRetryTimer.OnTimer = [this] {
    FCaptureRetryTimer.SetEnabled(false);
    FLife.CaptureRetryTimer();
  };
  if (auto* Monitored = dynamic_cast<TMonitoredConnections*>(FAdapters.get()))
    Monitored->OnListRebuilt = [this] { ListRebuilt(); };
}

TMainTrafnixForm::~TMainTrafnixForm() {
  SetRouterSettingsSaver(nullptr);
  for (TTimer* T : {&Timer, &FCaptureRetryTimer, &TimerClick}) T->SetEnabled(false);
  FGraphForm.reset();
  if (FCustomIcon) DestroyIcon(FCustomIcon);
}

void TMainTrafnixForm::CreateGraphForm() {
  if (FGraphForm) return;
  auto G = std::make_unique<TGraphForm>();
  G->GetMaxInRate = [this] { return GetMaxInRate(); };
  G->GetMaxOutRate = [this] { return GetMaxOutRate(); };
  G->OnPopupMenu = [this](int, int) { ShowTrayMenu(); };
  G->OnClosed = [this] {
    FGraphChecked = false;
    // Closed by the user: the end of a full-screen program does not bring it back.
    FFullScreenRule.GraphHiddenByFullScreen = false;
    // At the end the settings are saved once, after every window has been closed.
    if (!FLife.IsShutDown()) SaveSettings();
  };
  G->Create();
  FGraphForm = std::move(G);
}

void TMainTrafnixForm::ActionToggleGraphExecute() {
  if (!FGraphForm) return;
  FGraphChecked = !FGraphChecked;
  if (FGraphChecked) {
    FTick.ForceInfoUpdate = true;
    FGraphForm->Show();
  } else {
    FGraphForm->Close();
  }
  // A notification that brought the window up no longer owns it.
  FGraphForm->ClearShownByNotification();
}

uint64_t TMainTrafnixForm::GetMaxInRate() { return MaxRate(FTick.MeanIn); }
uint64_t TMainTrafnixForm::GetMaxOutRate() { return MaxRate(FTick.MeanOut); }

void TMainTrafnixForm::CreateParams(TCreateParams& P) {
  TForm::CreateParams(P);
  P.ExStyle |= WS_EX_APPWINDOW;
  P.ClassName = ToWide(GetMainWindowClassName());
  P.Caption = L"Trafnix";
}

void TMainTrafnixForm::FormCreate() {
  // The shared windows (quota reminder, ...) save the settings through this window.
  SetSettingsSaver([this] { SaveSettings(); });
  // A new device key the router poller adopted is saved with every other setting.
  SetRouterSettingsSaver([this] { SaveSettings(); });
  FLife.FormCreate({SyncInstances, FirstRun, FindCmdLineSwitch("hello")});
}

void TMainTrafnixForm::RunCreateStep(TCreateStep Step) {
  switch (Step) {
    case fcRefreshHourStatus: FTick.RefreshHourStatus(); break;
    case fcCreateMeans:
      FTick.MeanIn.SetMaxSamples(MaxMeanSamples);
      FTick.MeanOut.SetMaxSamples(MaxMeanSamples);
      break;
    case fcCreateSampleHistogram:
      FSampleHistogram.SetEnableAverages(true);
      {
        TFontSpec F = FSampleHistogram.Font();
        F.Size = FontSize;
        FSampleHistogram.SetFont(F);
      }
      FSampleHistogram.FillRandom();
      break;
    case fcPrepareControls: CreateTrayGraph(); break;
    case fcLoadCustomIcon: LoadCustomIcon(); break;
    case fcShowTrayIcon: ShowTrayIcon(); break;
    case fcEnableTimers:
      SetSamplingEnabled(true);
      Timer.SetEnabled(true);
      break;
    // The session end reaches this window itself: it is a top-level window, and the application
    // has no other one that the system would ask.
    case fcHookSessionEnd: break;
    // The monitored-connection list; a failure is reported by the life cycle and start-up goes on.
    case fcEnumerateAdapters: FAdapters->Open(); break;
    case fcStartDialupLogger: StartDialupLogger(); break;
    case fcPrepareUpdateCheck:
      TranslateUpdateTexts();
      BuildLanguageMenu();
      break;
    case fcRunSetupWizard: {
      auto* Monitored = dynamic_cast<TMonitoredConnections*>(FAdapters.get());
      TMainWizardHost Host(Monitored ? &Monitored->List() : nullptr,
                           {[this] { LanguageChanged(); }, [this] { FTick.SampleCount = 0; },
                            [this] { SaveSettings(); }, [this] { RefreshAdapters(); }});
      RunSetupWizard(Host);
      break;
    }
    // Only with SyncInstances; a failure shows on the settings page and start-up goes on.
    case fcStartLanExchange:
      StartSync();
      if (!SyncRunning) LanExchangeFailed(SyncErrorText);
      break;
    // The settings pages, the custom icon, the launch list, the LAN exchange, the entry list, the
    // update check and the wizard fill in their own steps.
    default: break;
  }
}

void TMainTrafnixForm::ShowTrayIcon() {
  // The three state icons: monitoring, no interface, network excluded.
  TrayIcon.SetIcons({FCustomIcon ? std::exchange(FCustomIcon, nullptr) : SystemIcon(reinterpret_cast<LPCWSTR>(IDI_APPLICATION)),
                     SystemIcon(reinterpret_cast<LPCWSTR>(IDI_WARNING)),
                     SystemIcon(reinterpret_cast<LPCWSTR>(IDI_INFORMATION))});
  TrayIcon.OnPopup = [this] { ShowTrayMenu(); };
  TrayIcon.OnClick = [this] { FClicks.Click(); };
  TrayIcon.OnDblClick = [this] { FClicks.DoubleClick(); };
  TrayIcon.SetGuid(GetTrayIconGuid());
  if (!HideNotificationAreaIcon) TrayIcon.SetVisible(true);
}

void TMainTrafnixForm::WndProc(TMessage& M) {
  TForm::WndProc(M);
  if (FLife.HandlePrivateMessage(M.Msg)) return;
  switch (M.Msg) {
    case WM_POWERBROADCAST:
      FLife.PowerBroadcast(static_cast<uint32_t>(M.WParam));
      M.Result = TRUE;
      break;
    case WM_QUERYENDSESSION:
      FLife.QueryEndSession();
      M.Result = TRUE;
      break;
    case WM_ENDSESSION:
      // The session ends: nothing more to do than to leave in order.
      if (FLife.EndSession(M.WParam != 0)) {
        ExitRequested = true;
        Close();
      }
      M.Result = 0;
      break;
    // The regional settings changed: volumes and dates follow the new separators and names.
    case WM_SETTINGCHANGE:
      if (M.LParam) RefreshLocaleOnSettingChange(FromWide(reinterpret_cast<const wchar_t*>(M.LParam)));
      break;
    case WM_HOTKEY: HandleHotKey(static_cast<int>(M.WParam)); break;
    // The clock was set: the notifications measure afresh, as their hours may have changed.
    case WM_TIMECHANGE: FNotifier.Reset(); break;
    default: break;
  }
}

void TMainTrafnixForm::FormClose(TCloseAction& Action) {
  // Closing the settings window only hides it; the program ends through Exit.
  if (!ExitRequested) Action = caNone, Hide();
}

void TMainTrafnixForm::SetSamplingEnabled(bool Enabled) { FSamplingAttached = Enabled; }

void TMainTrafnixForm::EverySecond() {
  if (FSamplingAttached) RunGuarded([this] { FTick.TimerTimer(); });
  // A tick that ended the program leaves nothing to do.
  if (FLife.IsShutDown()) return;
  RunGuarded([this] { FLife.BackgroundTimerTimer(); });
  RunGuarded([] { SampleConnectionTables(); });
}

void TMainTrafnixForm::ApplySettings() {
  ApplyLanExchangeSettings();
  FLife.ApplySettings();
}

void TMainTrafnixForm::RunApplyStep(TApplyStep Step) {
  switch (Step) {
    case asStateIcon:
      if (!FAdapters->GetCurrentAdapter()) SetTrayStateIcon(1);
      else SetTrayStateIcon(FAdapters->IsNetworkExcluded() ? 2 : 0);
      break;
    case asStopCapture:
      StopCapture();
      if (PacketCapture) PacketCapture->SetIgnoreRanges(IgnoreRanges);
      break;
    case asRouterPoller:
      RouterPoller().SetRouterInfo(RouterInfo, RouterPollInterval);
      RouterPoller().Enabled = false;
      break;
    case asCurrentEntry:
      if (const TAdapterEntry* E = FAdapters->GetCurrentAdapter()) RouterPoller().Enabled = E->Kind == akRouter;
      FTick.FollowCurrentEntry();
      StartCapture();
      break;
    case asGraphWindow:
      if (FGraphForm) FGraphForm->ApplySettings();
      if (EnableNotifications) FNotifier.Reset();
      break;
    case asHistograms:
      if (FTrayHistogram) ApplyHistogramSettings(*FTrayHistogram);
      break;
    case asGraphDisplay: ApplyGraphDisplay(); break;
    case asGraphTexts:
      FTick.ForceInfoUpdate = true;
      UpdateGraphCaption();
      if (FGraphForm) FGraphForm->SetSticky(Sticky);
      break;
    case asTrayHint:
      TrayIcon.SetHint("Trafnix " + VersionText);
      FTick.ForceHintUpdate = true;
      break;
    // The graph windows fill in their own steps.
    default: break;
  }
}

// Click-through, scale, smoothing, direction, ticks, picture, decimals, then the display options and
// the size limits; the window's own settings came with asGraphWindow.
void TMainTrafnixForm::ApplyGraphDisplay() {
  const uint64_t Max = FixedScale ? GetFixedScaleMaxValue() : 0;
  if (FTrayHistogram) {
    FTrayHistogram->SetMaxValue(Max);
    FTrayHistogram->SetSmooth(EnableSmooth);
    FTrayHistogram->SetLeftToRight(LeftToRight);
  }
  if (FGraphForm) {
    FGraphForm->SetClickThrough(EnableClickThrough && EnableTransparent);
    THistogram& H = FGraphForm->Histogram();
    H.SetMaxValue(Max);
    H.SetSmooth(EnableSmooth);
    H.SetLeftToRight(LeftToRight);
    H.SetVertTickPeriod(EnableMinuteTicks ? MinuteTicksPeriod : 0);
    H.SetTimeStamp(ShowGraphTimeStamp && EnableMinuteTicks);
    LoadGraphBackImage(H, EnableBackImage, BackImageFile);
    H.SetNumberOfDecimals(NumberOfDecimals);
  }
  RegisterHotKeys();
  ApplyDisplayOptions();
  UpdateGraphConstraints();
}

void TMainTrafnixForm::Shutdown() { FLife.Shutdown(); }

void TMainTrafnixForm::RunShutdownStep(TShutdownStep Step) {
  switch (Step) {
    case sdStopTimers:
      for (TTimer* T : {&Timer, &FCaptureRetryTimer, &TimerClick}) T->SetEnabled(false);
      break;
    case sdHideTrayIcon: TrayIcon.SetVisible(false); break;
    case sdCloseGraph:
      if (FGraphForm && FGraphForm->Visible()) FGraphForm->Close();
      break;
    case sdFlushUsage: FTick.FlushUsage(); break;
    case sdSaveSettings: SaveSettings(); break;
    // Stops its thread and writes the sessions still open, while the database is open.
    case sdFreeObjects:
      UnregisterHotKeys();
      FDialupLogger.reset();
      // Running reports end while the database is open and their calls are still served.
      FReports.reset();
      FreeTrayGraph();
      // Its bar movers stop here, while the call queue they wait on still runs.
      FGraphForm.reset();
      break;
    // The graph window, the launch list and the hot keys fill in their own steps; the tick's own
    // objects live as long as the window.
    default: break;
  }
}

void TMainTrafnixForm::SaveSettings() {
  // An open graph window has moved since its bounds were last taken (they are taken when it closes).
  if (FGraphForm && FGraphForm->Shown()) FGraphForm->SaveBounds();
  ::SaveConfig(csDefault, UserLanguage);
}

void TMainTrafnixForm::ShutdownAndExit() {
  Shutdown();
  ExitRequested = true;
  Close();
}

void TMainTrafnixForm::ActionExitExecute() {
  if (ReadOnlyMode) return;
  CheckPassword(Handle(), UserPass);  // EAbort when refused: nothing happens
  ShutdownAndExit();
}

void TMainTrafnixForm::SetTrayStateIcon(int Index) {
  // Through -1, so the shell redraws even when the index stays.
  TrayIcon.SetIconIndex(-1);
  TrayIcon.SetIconIndex(Index);
}

void TMainTrafnixForm::ShowErrorMessage(const std::string& Text) { ShowMessageBox(Handle(), Text, mtError); }

bool TMainTrafnixForm::GetVisible() { return TrayIcon.Visible(); }
void TMainTrafnixForm::SetVisible(bool Value) { TrayIcon.SetVisible(Value); }
void TMainTrafnixForm::SetStateIcon(int Index) { SetTrayStateIcon(Index); }
void TMainTrafnixForm::SetHint(const std::string& Hint) { TrayIcon.SetHint(Hint); }

void TMainTrafnixForm::ShowBalloon(const std::string& Title, const std::string& Text) {
  TrayIcon.BalloonTitle = Title;
  TrayIcon.BalloonHint = Text;
  TrayIcon.ShowBalloonHint();
}

// The graph window and the tray mini graph plug in here; the notifications and the scheduled reports
// are in MainFormNotify.cpp.
void TMainTrafnixForm::GraphAddSample(uint64_t In, uint64_t Out) {
  if (FGraphForm) FGraphForm->AddSample(In, Out);
}

bool TMainTrafnixForm::IsGraphShown() { return FGraphForm && FGraphForm->Shown(); }
void TMainTrafnixForm::SetInfoPanelText(const std::string& Text) {
  if (FGraphForm) FGraphForm->SetInfoText(Text);
}

void TMainTrafnixForm::PostToMainWindow(uint32_t Msg) { ::PostMessageW(Handle(), Msg, 0, 0); }

void TMainTrafnixForm::TrayIconFailedExit() {
  ShowErrorMessage(Translate("The Trafnix application has failed to install a system tray icon and will terminate."));
  ShutdownAndExit();
}

// Dial-up connections come with the dial-up logger.
bool TMainTrafnixForm::IsDialupConnected() { return ::IsDialupConnected(); }

// Where the system cannot report connections coming and going (Wine, for one), the program runs
// without dial-up logging.
void TMainTrafnixForm::StartDialupLogger() {
  if (!DiskDB) return;
  try {
    auto Logger = std::make_unique<TRasLogger>(*DiskDB);
    Logger->OnNewConnection = [this](TRasLogger&) { FNotifier.OnNewDialupConnection(); };
    Logger->Start();
    FDialupLogger = std::move(Logger);
    DialupLoggingAvailable = true;
  } catch (const Exception&) {
    DialupLoggingAvailable = false;
  }
}

void TMainTrafnixForm::GetInfoText(int Kind, std::string& Title, std::string& Text) {
  TDiskDBInfoFigures Figures(DiskDB.get());
  TRasDialupLines Dialup(*Ras);
  BuildInfoText(Kind, {Figures, Dialup, FTick.MeanIn.GetMean(), FTick.MeanOut.GetMean(),
                       AdapterDisplayName(FAdapters->GetCurrentAdapter())},
                Title, Text);
}

// The settings pages fill this in: the sync box disabled, its caption with the reason.
void TMainTrafnixForm::LanExchangeFailed(const std::string& Reason) {
  if (FSettingsPages) FSettingsPages->SyncFailed(Reason);
}
bool TMainTrafnixForm::IsGraphVisible() { return FGraphForm && FGraphForm->Visible(); }

void TMainTrafnixForm::ShowHelloBalloon() {
  if (!IsWindowsVersionAtLeast(5, 1) || !TrayIcon.Visible()) return;
  ShowBalloon(Translate("I am here!"), Translate("Right-click the icon to access menu..."));
}

void TMainTrafnixForm::CheckUpdatesNow() { RunUpdateCheckNow(this); }
void TMainTrafnixForm::CheckUpdatesAuto() { RunUpdateCheckAuto(this); }
void TMainTrafnixForm::AutoDial() {
  if (DialRasEntry) DialAndLaunch(DialRasName);
}

// A gateway answered discovery for the first time: a UPnP router's entries follow it.
void TMainTrafnixForm::RoutersChanged() {
  if (!RouterInfo.IsValid() || RouterInfo.UseSNMP) return;
  RefreshAdapters();
  const TAdapterEntry* E = FAdapters->GetCurrentAdapter();
  RouterPoller().Enabled = E && E->Kind == akRouter;
}

void TMainTrafnixForm::TickNow() { FTick.TimerTimer(); }

void TMainTrafnixForm::ProcessQuotaOveruse() { ::ProcessQuotaOveruse(); }

bool TMainTrafnixForm::AreMeansZero() { return FTick.MeanIn.GetMean() == 0 && FTick.MeanOut.GetMean() == 0; }

bool TMainTrafnixForm::IsCaptureRunning() { return PacketCapture && PacketCapture->IsRunning(); }

void TMainTrafnixForm::StopCapture() {
  if (PacketCapture) PacketCapture->Stop();
}

// Only a capture entry captures; a device that cannot be opened raises ECaptureError.
bool TMainTrafnixForm::StartCapture() {
  const TAdapterEntry* E = FAdapters->GetCurrentAdapter();
  if (!PacketCapture || !E || E->Kind != akCaptureDevice || !PacketCapture->IsAvailable()) return false;
  return PacketCapture->StartOnDevice(E->Guid);
}

void TMainTrafnixForm::ScheduleCaptureRetry(uint32_t Milliseconds) {
  FCaptureRetryTimer.SetEnabled(false);
  if (Milliseconds == 0) return;
  FCaptureRetryTimer.SetInterval(Milliseconds);
  FCaptureRetryTimer.SetEnabled(true);
}

void TMainTrafnixForm::RestartSampling() {
  FTick.RestartTickCount();
  FTick.ResetCounters();
  // The hours asleep were not measured: no notification judges them.
  FNotifier.Reset();
}

// The graph window keeps its position across standby.
void TMainTrafnixForm::SaveGraphBounds() {
  if (FGraphForm) FGraphForm->SaveBounds();
}
void TMainTrafnixForm::RestoreGraphBounds() {
  if (FGraphForm) FGraphForm->RestoreBounds();
}
