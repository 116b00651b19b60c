#pragma once
// The hidden main window (the settings window): found by its computed class name, it owns the tray
// icon, the one-second sampling tick and the background timer, and answers the private messages.
// The order of its life is TMainLifeCycle's; this class only carries out the steps.
#include <array>
#include <functional>
#include <memory>

#include "engine/RasLogger.h"
#include "engine/SamplingTick.h"
#include "shell/GraphHelpers.h"
#include "shell/LanguageMenu.h"
#include "shell/MainLifeCycle.h"
#include "shell/TrafficNotifier.h"
#include "shell/TranslateUI.h"
#include "shell/TrayMenu.h"
#include "shell/win32/GraphForm.h"
#include "shell/win32/SettingsWindow.h"
#include "stats/AutoReports.h"
#include "ui/win32/Forms.h"
#include "ui/win32/Timer.h"
#include "ui/win32/TrayIcon.h"

class TMainTrafnixForm : public TForm,
                         private ITickTray,
                         private ITickConsumers,
                         private ITickHost,
                         private IMainFormSteps,
                         private INotifyActions,
                         private ITrayClickHost {
public:
  // Without arguments the tick runs on the stand-ins until the real parts exist.
  explicit TMainTrafnixForm(std::unique_ptr<ITickAdapters> Adapters = nullptr,
                            std::unique_ptr<IPendingTotals> Totals = nullptr);
  ~TMainTrafnixForm() override;

  void SetSamplingEnabled(bool Enabled) override;
  void ApplySettings();
  // Every setting to the settings store.
  void SaveSettings();
  // Orderly end of the program's own objects; runs once.
  void Shutdown();
  // Shutdown, then the window closes and the program ends.
  void ShutdownAndExit();
  // Exit of the tray menu: the settings password, then ShutdownAndExit; nothing in read-only mode.
  void ActionExitExecute();
  // Brings the window to the front and pops up the tray menu at the cursor.
  void ShowTrayMenu() override;
  // The tray menu as it would open now.
  std::vector<TTrayMenuItem> TrayMenuItems();
  // A command of the tray menu, a click of the icon or a hot key.
  void RunTrayCommand(TTrayCommand Command) override;

  // The actions of the tray menu (MainFormActions.cpp).
  void ActionResetGraphExecute();
  void ActionToggleClickThroughExecute() { ToggleClickThrough(); }
  // Click-through on and off, only while the graph window is see-through.
  void ToggleClickThrough();
  void ActionSpeedMeterExecute();
  void ActionUsageStatsExecute();
  void ActionQuotaExecute();
  void ActionSettingsExecute();
  void ActionTraceRouteExecute();
  void ActionPingExecute();
  void ActionNetStatExecute();
  void ActionConnectionMonitorExecute();
  void ActionHiddenOptionsExecute();
  void ActionHelpExecute();
  void ActionAboutExecute();
  // The settings window's click-through check box follows ToggleClickThrough through this.
  std::function<void(bool Checked)> OnClickThroughChanged;

  // The global hot keys of the settings; a refused one is reported and the others still register.
  void RegisterHotKeys();
  void UnregisterHotKeys();
  void HandleHotKey(int Id);
  // Identifiers of the hot keys the system accepted.
  const std::vector<int>& RegisteredHotKeys() const { return FHotKeys; }

  // The icon's clicks; TimerClick defers a single click by the double-click time.
  TTimer TimerClick;
  TTrayClicks& TrayClicks() { return FClicks; }

  // Texts of the open windows in the current language. The settings window registers its controls
  // in UITexts; the tray menu translates itself whenever it opens.
  TTranslatedTexts UITexts;
  void TranslateUI();
  void TranslateUpdateTexts();
  void BuildLanguageMenu();
  void LanguageItemClick(size_t Index);
  // "Open File..." of the language menu; a file that cannot be used is reported and changes nothing.
  void OpenLanguageFile();
  TLanguageMenu& LanguageMenu() { return FLanguageMenu; }
  // The language file dialog; the tests put their own choice here.
  std::function<bool(std::string& FileName)> ChooseLanguageFile;

  // Dial-up: the system's dialog for Entry, then the launch list when it connected.
  bool DialAndLaunch(const std::string& Entry);
  const TDialupMenu& DialupMenu() const { return FDialupMenu; }
  // The RAS service the dial-up features use; the tests put a scripted one here.
  const IRasApi* Ras = &SystemRasApi();
  void SetTrayStateIcon(int Index);
  // The icon's identity for the shell, from the program's folder.
  std::array<uint8_t, 16> GetTrayIconGuid();
  // "<program>.ico" beside the program, when it exists, becomes the program's icon and the tray's
  // monitoring icon; a file that cannot be read raises.
  void LoadCustomIcon();
  void ShowErrorMessage(const std::string& Text) override;

  // The graph window: created hidden once, after this window, and kept to the end.
  void CreateGraphForm();
  TGraphForm* GraphForm() { return FGraphForm.get(); }
  // Shows the graph window or closes (hides) it; the tray menu's "&Graph".
  void ActionToggleGraphExecute();
  bool GraphToggleChecked() const { return FGraphChecked; }
  // The bars' maxima: the fixed scale, or the largest recent sample.
  uint64_t GetMaxInRate();
  uint64_t GetMaxOutRate();

  // The graph helpers.
  bool IsFullScreenAppActive() override;
  void UpdateGraphCaption();
  void UpdateGraphConstraints();
  // "&Reset Position" of the settings window: asks, then puts the graph window back in the middle.
  void ButtonResetGraphClick();
  void CreateTrayGraph();
  void FreeTrayGraph();
  // An empty picture unless Enabled and the file loads; a bad file is reported.
  void LoadGraphBackImage(THistogram& Graph, bool Enabled, const std::string& FileName);
  void ApplyDisplayOptions();
  THistogram* TrayHistogram() { return FTrayHistogram.get(); }
  // The preview of the settings window's Graph page, filled with made-up samples.
  THistogram& SampleHistogram() { return FSampleHistogram; }
  bool GraphHiddenByFullScreen() const { return FFullScreenRule.GraphHiddenByFullScreen; }
  // The window in front; the tests put their own here, as other programs share their desktop.
  std::function<HWND()> ForegroundWindow = [] { return GetForegroundWindow(); };

  // The one timer of the idle program: the sampling tick (while attached), the background work and
  // the connection tables' pass, once a second.
  TTimer Timer;
  TTrayIcon TrayIcon;
  bool ExitRequested = false;

  // Shows this window as the settings window; its pages are made the first time.
  void ShowSettingsWindow();
  // The settings window's pages once it has been shown, else nullptr.
  TSettingsPages* SettingsPages() { return FSettingsPages.get(); }
  // Every control takes its setting's value again (after a restore changed the settings).
  void SettingsToControls();

  TSamplingTick& Tick() { return FTick; }
  TTrafficNotifier& Notifier() { return FNotifier; }
  // The sound and the 30-second message of a notification; the settings page's Test button too.
  void PlayNotification(const std::string& SoundFile, const std::string& Text) {
    FNotifier.PlayNotification(SoundFile, Text);
  }
  TMainLifeCycle& Life() { return FLife; }

protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void FormCreate() override;
  void FormClose(TCloseAction& Action) override;
  void FormShow() override;

private:
  // ITickTray
  bool GetVisible() override;
  void SetVisible(bool Value) override;
  void SetStateIcon(int Index) override;
  void SetHint(const std::string& Hint) override;
  void ShowBalloon(const std::string& Title, const std::string& Text) override;
  // ITickConsumers
  void GraphAddSample(uint64_t In, uint64_t Out) override;
  void UpdateTrayGraphIcon() override;
  void NotifySample(uint32_t In, uint32_t Out) override;
  void RestartNotifyWindow() override { FNotifier.Reset(); }
  bool IsGraphShown() override;
  void SetInfoPanelText(const std::string& Text) override;
  void RunScheduledReports() override;
  // ITickHost
  void PostToMainWindow(uint32_t Msg) override;
  void TrayIconFailedExit() override;
  bool IsDialupConnected() override;
  void GetInfoText(int Kind, std::string& Title, std::string& Text) override;
  // IMainFormSteps
  void RunCreateStep(TCreateStep Step) override;
  void RunApplyStep(TApplyStep Step) override;
  void RunShutdownStep(TShutdownStep Step) override;
  void LanExchangeFailed(const std::string& Reason) override;
  bool IsGraphVisible() override;
  void ShowHelloBalloon() override;
  void CheckUpdatesNow() override;
  void CheckUpdatesAuto() override;
  void AutoDial() override;
  void RoutersChanged() override;
  void TickNow() override;
  void HideGraphInFullScreen() override;
  void ProcessQuotaOveruse() override;
  bool AreMeansZero() override;
  bool IsCaptureRunning() override;
  void StopCapture() override;
  bool StartCapture() override;
  void ScheduleCaptureRetry(uint32_t Milliseconds) override;
  void RestartSampling() override;
  void SaveGraphBounds() override;
  void RestoreGraphBounds() override;
  // INotifyActions (MainFormNotify.cpp); IsFullScreenAppActive is the graph helpers' own.
  bool FileExists(const std::string& FileName) override;
  void PlaySoundFile(const std::string& FileName) override;
  bool IsTimedMessageOpen() override;
  void ShowTimedMessage(int32_t Seconds, const std::string& Text, bool WithAction) override;
  void LaunchProgram(const std::string& Program, const std::string& Params, const std::string& Notify) override;
  void HangUpDialup() override;
  void ShowGraphFromNotification() override;
  void HideGraphFromNotification() override;
  void SendMailInBackground(std::vector<std::string> Body, std::string Subject) override;

  // ITrayClickHost
  uint32_t DoubleClickTime() override;
  void StartClickTimer(uint32_t Milliseconds) override;
  void StopClickTimer() override;
  void ShowClickBalloon(int InfoKind) override;

  void ShowTrayIcon();
  // A language was chosen: the texts, the update checker's texts and the usage summary follow.
  void LanguageChanged();
  void StartDialupLogger();

  std::unique_ptr<ITickAdapters> FAdapters;
  std::unique_ptr<IPendingTotals> FTotals;
  TSamplingTick FTick;
  TMainLifeCycle FLife;
  bool FSamplingAttached = false;
  void EverySecond();
  TTimer FCaptureRetryTimer;
  std::unique_ptr<TRasLogger> FDialupLogger;
  void ApplyGraphDisplay();

  std::unique_ptr<TGraphForm> FGraphForm;
  bool FGraphChecked = false;
  std::unique_ptr<THistogram> FTrayHistogram;
  THistogram FSampleHistogram;
  TFullScreenGraphRule FFullScreenRule;
  TTrafficNotifier FNotifier{*this};
  std::unique_ptr<TAutoReportScheduler> FReports = std::make_unique<TAutoReportScheduler>();
  int FIconWidth = 16, FIconHeight = 16;
  void CreateSettingsPages();
  // The settings window made part by part: the next part, false once it is whole.
  bool CreateSettingsPart();
  void ContinueSettingsWindow();
  std::unique_ptr<TSettingsPages> NewSettingsPages();
  void FinishSettingsPages();
  void RegisterSettingsTexts(class TDialupPage& Dialup);
  // The monitored-connection list and the settings window's interface box.
  void RefreshAdapters();
  void FillInterfaceCombo();
  void ListRebuilt();
  void SelectCurrentInterface();
  void StoreSelectedInterface();
  void UpdateInterfaceInfo();
  // The entry chosen in the interface box, or nullptr.
  const TAdapterEntry* SelectedInterfaceEntry() const;
  std::unique_ptr<TSettingsPages> FSettingsPages;
  std::shared_ptr<struct TSettingsBuild> FSettingsBuild;  // while the first opening makes it

  TTrayClicks FClicks{*this};
  HICON FCustomIcon = nullptr;  // owned until the tray icon takes it
  std::vector<int> FHotKeys;
  bool FQuotaShown = false;
  TLanguageMenu FLanguageMenu;
  TDialupMenu FDialupMenu;
};
