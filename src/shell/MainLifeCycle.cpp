#include "shell/MainLifeCycle.h"

#include "common/Barrier.h"
#include "common/Exceptions.h"
#include "common/Language.h"
#include "engine/PrivateMessages.h"
#include "engine/Settings.h"
#include "engine/Shared.h"

namespace {
constexpr uint32_t FirstPrivateMessage = TM_SHOWHELLO;

uint32_t MessageBit(uint32_t Msg) { return 1u << (Msg - FirstPrivateMessage); }
}  // namespace

void TMainLifeCycle::FormCreate(const TCreateOptions& Options) {
  FCreating = true;
  for (uint8_t I = 0; I < fcCount; ++I) {
    const auto Step = static_cast<TCreateStep>(I);
    const bool Skipped = (Step == fcStartLanExchange && !Options.SyncInstances) ||
                         (Step == fcRunSetupWizard && !Options.FirstRun);
    if (!Skipped) RunCreateStep(Step);
    // The update check and the hello balloon are posted where they stand in the order.
    if (Step == fcPrepareUpdateCheck) FSteps.PostToMainWindow(TM_CHECKUPDATESAUTO);
    if (Step == fcRunSetupWizard && Options.Hello) FSteps.PostToMainWindow(TM_SHOWHELLO);
  }
  FCreating = false;
  FCreated = true;
  // What another process posted while a box or the wizard was open is answered now.
  for (uint32_t Msg = FirstPrivateMessage; Msg < TM_TICKNOW; ++Msg)
    if (FDeferred & MessageBit(Msg)) FSteps.PostToMainWindow(Msg);
  FDeferred = 0;
  FSteps.PostToMainWindow(TM_TICKNOW);
  FormReady = true;
}

void TMainLifeCycle::RunCreateStep(TCreateStep Step) {
  try {
    FSteps.RunCreateStep(Step);
  } catch (const EAbort&) {
  } catch (const Exception& E) {
    switch (Step) {
      case fcStartLanExchange: FSteps.LanExchangeFailed(E.Message()); break;
      case fcEnumerateAdapters:
        FSteps.ShowErrorMessage(TranslateFormat("Unable to enumerate network connections: %s", E.Message()));
        break;
      case fcStartDialupLogger: DialupLoggingAvailable = false; break;
      case fcShowTrayIcon: break;  // the tick retries the icon
      default: HandleCurrentException(); break;
    }
  } catch (...) {
    HandleCurrentException();
  }
}

void TMainLifeCycle::ApplySettings() {
  for (uint8_t I = 0; I < asCount; ++I) {
    const auto Step = static_cast<TApplyStep>(I);
    // With numbers in the tray the tick draws the icon itself.
    if (Step == asStateIcon && ShowInTray && LineType == 2) continue;
    FSteps.RunApplyStep(Step);
  }
}

void TMainLifeCycle::Shutdown() {
  if (FShutDown) return;
  FShutDown = true;
  FormReady = false;
  CancelCaptureRetry();
  for (uint8_t I = 0; I < sdCount; ++I) {
    const auto Step = static_cast<TShutdownStep>(I);
    if (Step == sdCloseGraph) RunGuarded([this] { DisplayOnStartup = FSteps.IsGraphVisible(); });
    if (Step == sdHideTrayIcon) {
      try {
        FSteps.RunShutdownStep(Step);
      } catch (...) {
      }
      continue;
    }
    RunGuarded([&] { FSteps.RunShutdownStep(Step); });
  }
}

void TMainLifeCycle::BackgroundTimerTimer() {
  if (!FCreated || FShutDown || FInBackground) return;
  // A box shown from here runs a modal loop in which this timer fires again.
  FInBackground = true;
  try {
    FSteps.HideGraphInFullScreen();
    if (BackgroundTickCount % 60 == 0) {
      FSteps.ProcessQuotaOveruse();
      // A capture that has seen nothing for a minute is started again.
      if (FSteps.IsCaptureRunning() && FSteps.AreMeansZero()) {
        FSteps.StopCapture();
        FSteps.StartCapture();
      }
    }
  } catch (const EAbort&) {
  } catch (const Exception& E) {
    RunGuarded([&] { FSteps.ShowBalloon(Translate("Unexpected exception occurred"), E.Message()); });
  } catch (...) {
    HandleCurrentException();
  }
  // Counted also after an error, so the once-a-minute work stays once a minute.
  ++BackgroundTickCount;
  FInBackground = false;
}

bool TMainLifeCycle::HandlePrivateMessage(uint32_t Msg) {
  if (Msg < FirstPrivateMessage || Msg > TM_TICKNOW || Msg == TM_REFRESHSTATS || Msg == 1430) return false;
  if (FShutDown) return true;
  if (!FCreated) {
    // The first tick is posted at the end of creation anyway.
    if (FCreating && Msg != TM_TICKNOW) FDeferred |= MessageBit(Msg);
    return true;
  }
  switch (Msg) {
    case TM_SHOWHELLO: FSteps.ShowHelloBalloon(); break;
    case TM_CHECKUPDATESNOW: FSteps.CheckUpdatesNow(); break;
    case TM_CHECKUPDATESAUTO: FSteps.CheckUpdatesAuto(); break;
    case TM_AUTODIAL: FSteps.AutoDial(); break;
    case TM_SHOWTRAYMENU: FSteps.ShowTrayMenu(); break;
    case TM_ROUTERSCHANGED: FSteps.RoutersChanged(); break;
    case TM_TICKNOW: FSteps.TickNow(); break;
    default: break;
  }
  return true;
}

void TMainLifeCycle::PowerBroadcast(uint32_t Event) {
  if (!FCreated || FShutDown) return;
  switch (Event) {
    case pbtSuspend:
    case pbtStandby:
      if (InStandby) return;
      InStandby = true;
      CancelCaptureRetry();
      FSteps.SetSamplingEnabled(false);
      FSteps.SaveGraphBounds();
      break;
    case pbtResumeSuspend:
    case pbtResumeStandby:
    case pbtResumeAutomatic:
      if (!InStandby) return;
      InStandby = false;
      if (FSteps.IsCaptureRunning()) {
        FSteps.StopCapture();
        FCaptureAttempts = 0;
        StartCaptureAttempt();
      }
      FSteps.RestartSampling();
      FSteps.SetSamplingEnabled(true);
      FSteps.RestoreGraphBounds();
      break;
    default: break;
  }
}

void TMainLifeCycle::StartCaptureAttempt() {
  ++FCaptureAttempts;
  bool Started = false;
  try {
    Started = FSteps.StartCapture();
  } catch (const Exception&) {
  }
  // The retries wait on a timer, so the windows stay responsive meanwhile.
  FCaptureRetryPending = !Started && FCaptureAttempts < CaptureStartAttempts;
  if (FCaptureRetryPending) FSteps.ScheduleCaptureRetry(CaptureRetryDelay);
}

void TMainLifeCycle::CaptureRetryTimer() {
  if (!FCaptureRetryPending || FShutDown) return;
  StartCaptureAttempt();
}

void TMainLifeCycle::CancelCaptureRetry() {
  if (!FCaptureRetryPending) return;
  FCaptureRetryPending = false;
  FSteps.ScheduleCaptureRetry(0);
}

void TMainLifeCycle::QueryEndSession() {
  if (!FShutDown) RunGuarded([this] { FSteps.RunShutdownStep(sdFlushUsage); });
}

bool TMainLifeCycle::EndSession(bool Ending) {
  // A cancelled end goes on sampling with everything in place.
  if (!Ending) return false;
  Shutdown();
  return true;
}
