#pragma once
// The main window's life: the order of its creation, the background timer, applying the settings, the
// orderly end (Exit, the end of the Windows session), standby and resume, and the private messages.
// The window supplies the steps; this class decides their order, their guards and the state between
// them, so it is tested without a window. GUI thread only.
#include <cstdint>
#include <string>

// The steps of creation, in their order. Each later window or object fills in its own.
enum TCreateStep : uint8_t {
  fcScaleControls,         // item heights and image list for the DPI, link labels
  fcRefreshHourStatus,
  fcLoadCustomIcon,        // "<program>.ico" beside the program
  fcHookSessionEnd,
  fcCreateMeans,           // averaging windows limited to MaxMeanSamples
  fcCreateLaunchList,      // small-icon size and the launch list
  fcFillMonthStartBox,
  fcCreateSampleHistogram,
  fcWireChangeNotices,     // file choosers and spin editors
  fcApplyReadOnlyMode,     // Settings and Exit hidden in read-only mode
  fcCreateHourDisplay,
  fcFillLaunchListView,
  fcStartLanExchange,      // only with SyncInstances
  fcDisableIgnoreLan,
  fcEnumerateAdapters,     // entry list, refresh, interface box
  fcPrepareControls,       // dial-up box, address watch, settings to controls, tray graph, column widths
  fcStartDialupLogger,
  fcPrepareUpdateCheck,    // update-check texts and the language menu
  fcRunSetupWizard,        // only on the first run
  fcShowTrayIcon,          // its identity, then shown unless hidden by the settings
  fcEnableTimers,          // the tick and the background timer
  fcShowFirstPages,        // the Graph page, then the Main page
  fcCount
};

enum TApplyStep : uint8_t {
  asRouterPoller,     // router description, poller off
  asStopCapture,
  asCurrentEntry,     // router flag, ignore ranges, capture of a capture entry
  asGraphWindow,      // stay on top, notification window, frame
  asHistograms,       // histogram settings and transparency of both graphs
  asStateIcon,        // only when the tray shows no numbers
  asGraphDisplay,     // click-through, hot keys, scale, smoothing, ticks, image, panels
  asGraphTexts,       // info update, caption, sticky flag
  asTrayHint,         // "Trafnix <version>", hint update
  asCount
};

enum TShutdownStep : uint8_t {
  sdStopTimers,
  sdHideTrayIcon,
  sdCloseGraph,       // DisplayOnStartup := the graph was visible
  sdSaveColumnWidths,
  sdFlushUsage,
  sdSaveSettings,
  sdFreeObjects,      // dial-up logger, histograms, address watch, entry list, hot keys
  sdCount
};

// Power events of WM_POWERBROADCAST.
enum : uint32_t {
  pbtSuspend = 4,
  pbtStandby = 5,
  pbtResumeSuspend = 7,
  pbtResumeStandby = 8,
  pbtResumeAutomatic = 18
};

class IMainFormSteps {
public:
  virtual ~IMainFormSteps() = default;
  virtual void RunCreateStep(TCreateStep Step) = 0;
  virtual void RunApplyStep(TApplyStep Step) = 0;
  virtual void RunShutdownStep(TShutdownStep Step) = 0;
  // The LAN exchange did not start: the sync box is disabled and its caption shows Reason.
  virtual void LanExchangeFailed(const std::string& Reason) = 0;
  virtual void ShowErrorMessage(const std::string& Text) = 0;
  virtual void ShowBalloon(const std::string& Title, const std::string& Text) = 0;
  virtual void PostToMainWindow(uint32_t Msg) = 0;
  virtual bool IsGraphVisible() = 0;

  // Messages 1424-1431 and the tick.
  virtual void ShowHelloBalloon() = 0;
  virtual void CheckUpdatesNow() = 0;
  virtual void CheckUpdatesAuto() = 0;
  virtual void AutoDial() = 0;
  virtual void ShowTrayMenu() = 0;
  virtual void RoutersChanged() = 0;
  virtual void TickNow() = 0;

  // The background timer.
  virtual void HideGraphInFullScreen() = 0;
  virtual void ProcessQuotaOveruse() = 0;
  virtual bool AreMeansZero() = 0;

  // The packet capture.
  virtual bool IsCaptureRunning() = 0;
  virtual void StopCapture() = 0;
  // False or an exception: not started.
  virtual bool StartCapture() = 0;
  // Calls CaptureRetryTimer once after Milliseconds; 0 cancels a pending call.
  virtual void ScheduleCaptureRetry(uint32_t Milliseconds) = 0;

  // Standby and resume.
  virtual void SetSamplingEnabled(bool Enabled) = 0;
  // Tick count to 0 (the one-off jobs come again) and the counters forgotten.
  virtual void RestartSampling() = 0;
  virtual void SaveGraphBounds() = 0;
  virtual void RestoreGraphBounds() = 0;
};

struct TCreateOptions {
  bool SyncInstances = false;
  bool FirstRun = false;
  bool Hello = false;
};

class TMainLifeCycle {
public:
  static constexpr uint32_t CaptureStartAttempts = 10;
  static constexpr uint32_t CaptureRetryDelay = 1000;

  explicit TMainLifeCycle(IMainFormSteps& Steps) : FSteps(Steps) {}

  // Every step runs; a failing step is reported and creation goes on to a running program.
  void FormCreate(const TCreateOptions& Options);
  void ApplySettings();
  // The orderly end; runs once. Each step is guarded, so an error never keeps the program alive.
  void Shutdown();
  void BackgroundTimerTimer();
  // A private message; false when Msg is not one of them. wParam and lParam mean nothing here.
  bool HandlePrivateMessage(uint32_t Msg);
  void PowerBroadcast(uint32_t Event);
  // WM_QUERYENDSESSION: the pending usage is written early; the end is never refused.
  void QueryEndSession();
  // WM_ENDSESSION: true when the program has shut down (the session really ends).
  bool EndSession(bool Ending);
  void CaptureRetryTimer();

  bool Created() const { return FCreated; }
  bool IsShutDown() const { return FShutDown; }
  bool InStandby = false;
  uint32_t BackgroundTickCount = 0;

private:
  void RunCreateStep(TCreateStep Step);
  void StartCaptureAttempt();
  void CancelCaptureRetry();

  IMainFormSteps& FSteps;
  bool FCreating = false, FCreated = false, FShutDown = false;
  bool FInBackground = false;
  // Messages that came while creation ran (a modal loop inside it), handled once it is done.
  uint32_t FDeferred = 0;
  uint32_t FCaptureAttempts = 0;
  bool FCaptureRetryPending = false;
};
