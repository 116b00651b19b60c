/*
 * Turns successive counter readings into traffic samples and passes them to the averages, the
 * optional consumers and the pending totals. TimerTimer keeps ticks from nesting and runs Body,
 * which sees to the tray icon and address changes, moves the current reading to the previous one
 * and reads again. When both readings are valid and have not gone backwards, TakeSample
 * distributes their difference; UpdateTexts then renews the hint and the info panel. Resets set
 * SampleCount to 0, so the next reading only serves as a starting point.
 */
#include "engine/SamplingTick.h"

#include <utility>

#include "common/Exceptions.h"
#include "common/ReentryGuard.h"
#include "common/Language.h"
#include "engine/PrivateMessages.h"
#include "engine/SampleLog.h"
#include "engine/Settings.h"
#include "engine/Shared.h"
#include "engine/SharedRoutines.h"
#include "platform/Clock.h"

std::string RowUserFor(const TAdapterEntry* Entry) {
  return Entry && Entry->Kind == akRouter ? Translate("Router") : std::string();
}

bool IsDatabaseInfoKind(int Kind) { return Kind >= 1 && Kind <= 4; }

// Mode 3 has no kind of its own and falls to 0; UpdateTexts leaves the hint alone in that mode.
int HoverModeToInfoKind(uint8_t Mode) {
  switch (Mode) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    default: return 0;
  }
}

int GraphInfoModeToInfoKind(uint8_t Mode) {
  switch (Mode) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 4;
    case 3: return 5;
    default: return 0;
  }
}

TSamplingTick::TSamplingTick(const TTickParts& Parts) : FParts(Parts) {
  MeanIn.SetMaxSamples(MaxMeanSamples);
  MeanOut.SetMaxSamples(MaxMeanSamples);
}

void TSamplingTick::TimerTimer() {
  const TReentryGuard Guard(FInTick);
  if (!Guard.Entered()) return;
  try {
    Body();
  } catch (const Exception& E) {
    FParts.Tray.ShowBalloon(Translate("Unexpected exception occurred"), E.Message());
  }
}

// Forgets the readings altogether, while ResetSampling keeps the latest one as the previous.
void TSamplingTick::ResetCounters() {
  SampleCount = 0, PrevIn = PrevOut = CurIn = CurOut = 0;
  PrevValid = CurValid = false;
}

// With SampleCount at 0 the next tick raises it only to 1, which Body does not sample. The first
// difference used is the one between the two readings after the reset.
void TSamplingTick::ResetSampling() {
  SampleCount = 0;
  PrevIn = CurIn;
  PrevOut = CurOut;
  PrevValid = CurValid;
}

void TSamplingTick::FlushUsage() { FParts.Totals.FlushUsage(false); }

void TSamplingTick::RefreshHourStatus() { HourStatus = FParts.Totals.GetCurrentHourStatus(); }

// At 0 again, the count makes the automatic dial, the scheduled reports and the update check come
// due as after a start.
void TSamplingTick::RestartTickCount() {
  TickCount = 0;
  FUpdateCheckPosted = false;
}

void TSamplingTick::FollowCurrentEntry() {
  FParts.Totals.SetRowUser(RowUserFor(FParts.Adapters.GetCurrentAdapter()));
}

void TSamplingTick::Body() {
  // Both tests come before the increment, so the first tick counts as 0: scheduled reports run on
  // it and on every sixtieth after it, even if the tick then returns early.
  if (static_cast<int64_t>(TickCount) == DialUpAutoConnectDelay) FParts.Host.PostToMainWindow(TM_AUTODIAL);
  if (TickCount % 60 == 0) FParts.Consumers.RunScheduledReports();
  ++TickCount;

  if (!WatchTrayIcon()) return;

  if (FParts.Adapters.AddressChangeCompleted()) {
    FParts.Adapters.HandleAddressChange();
    FollowCurrentEntry();
    ResetSampling();
    return;
  }

  PrevIn = CurIn;
  PrevOut = CurOut;
  PrevValid = CurValid;
  const TAdapterEntry* Entry = FParts.Adapters.GetCurrentAdapter();
  const bool Excluded = FParts.Adapters.IsNetworkExcluded();
  if ((!IgnoreLAN && Entry == nullptr) || Excluded) {
    SampleCount = 0;
    MeanIn.Clear();
    MeanOut.Clear();
    // The icon is set only on the change to idle, not on each idle tick.
    if (!IdleIconShown) {
      FParts.Tray.SetStateIcon(Excluded ? 2 : 1);
      IdleIconShown = true;
    }
  } else {
    bool JustMonitored = false;
    if (IdleIconShown) {
      FParts.Tray.SetStateIcon(0);
      IdleIconShown = false;
      JustMonitored = true;
    }
    if (!IgnoreLAN && Entry != nullptr) {
      TCounterReading R = FParts.Adapters.ReadCounters(*Entry, JustMonitored);
      // The adjustment is applied to the raw counters, so the difference taken later is already
      // adjusted.
      ApplyUsageAdjustment(R.In, R.Out, true);
      CurIn = R.In;
      CurOut = R.Out;
      // A factor that turns every count into 0 records nothing, as a failed read.
      CurValid = R.Valid && !UsageAdjustmentDiscards();
    }
    ++SampleCount;
    if (SampleCount > 1 && PrevValid && CurValid) {
      // Without this exit the unsigned subtraction in TakeSample would wrap: a reading of 100
      // after 500 would give 2^64 - 400 bytes.
      if (CurIn < PrevIn || CurOut < PrevOut) {
        // A 32-bit counter wrapped, the interface was reset or the entry changed.
        ResetSampling();
        return;
      }
      TakeSample();
    }
  }
  UpdateTexts();
}

bool TSamplingTick::WatchTrayIcon() {
  if (HideNotificationAreaIcon || FParts.Tray.GetVisible()) return true;
  // The tick is detached while the icon is being shown and attached again whether that worked or
  // not. A refusal is only counted, and the next tick tries again until the limit.
  FParts.Host.SetSamplingEnabled(false);
  try {
    FParts.Tray.SetVisible(true);
  } catch (const Exception&) {
    ++TrayIconFailures;
  }
  FParts.Host.SetSamplingEnabled(true);
  if (TrayIconFailures == MaxTrayIconFailures) {
    FParts.Host.TrayIconFailedExit();
    return false;
  }
  return true;
}

// A failing consumer does not stop those after it or the totals. The balloon appears on the first
// failure, and a later success clears the flag, so a new failure is shown again.
template <class F> void TSamplingTick::Guarded(TConsumer Which, F&& Call) {
  try {
    Call();
    FConsumerFailed[Which] = false;
  } catch (const Exception& E) {
    if (!FConsumerFailed[Which]) {
      FConsumerFailed[Which] = true;
      FParts.Tray.ShowBalloon(Translate("Unexpected exception occurred"), E.Message());
    }
  }
}

void TSamplingTick::TakeSample() {
  const uint64_t In = CurIn - PrevIn, Out = CurOut - PrevOut;
  LastDelta = {In, Out};
  MeanIn.Add(In);
  MeanOut.Add(Out);
  const TLocalTime Now = Clock().LocalNow();

  if (!WriteGraphDataCSVFile.empty())
    Guarded(cnSampleLog, [&] {
      AppendSampleLine(WriteGraphDataCSVFile, FormatSampleLine(Now, In, Out, *Locale().Formats()));
    });
  Guarded(cnGraph, [&] { FParts.Consumers.GraphAddSample(In, Out); });
  if (ShowInTray && FParts.Tray.GetVisible() && !IdleIconShown && (LineType != 2 || GraphIconType != 0))
    Guarded(cnTrayGraph, [&] { FParts.Consumers.UpdateTrayGraphIcon(); });
  const bool HourPasses = NotifyHours == 0 || (NotifyHours == 1 && HourStatus == hsOnPeakHour) ||
                          (NotifyHours == 2 && HourStatus == hsOffPeakHour);
  // Stores the new state and returns the old one, so the window restarts only when the filter goes
  // from blocking to passing.
  const bool WasPassing = std::exchange(NotifyHourPassed, HourPasses);
  if (EnableNotifications && HourPasses)
    Guarded(cnNotifications, [&] {
      if (!WasPassing) FParts.Consumers.RestartNotifyWindow();
      FParts.Consumers.NotifySample(static_cast<uint32_t>(In), static_cast<uint32_t>(Out));
    });

  uint64_t RawIn = In, RawOut = Out;
  // Undoes the adjustment made in Body: the totals get raw amounts, while the log, graph and
  // notifications got adjusted ones.
  RemoveUsageAdjustment(RawIn, RawOut, true);
  FParts.Totals.AddTraffic(RawIn, RawOut, FParts.Host.IsDialupConnected() ? 1 : 0, true);

  // Around the full hour, so the last seconds of an hour reach its own row.
  if (SampleCount % 60 == 0 || (Now.Minute == 59 && (Now.Second == 58 || Now.Second == 59)) ||
      (Now.Minute == 0 && (Now.Second == 0 || Now.Second == 1))) {
    FParts.Totals.FlushUsage(true);
    // The NotifyHours filter reads this stored status, so a change between on-peak and off-peak
    // takes effect from the next sample.
    RefreshHourStatus();
  }
  // Once, on the first sample from tick 600 on, so a tick without a sample does not lose it.
  if (!FUpdateCheckPosted && TickCount >= UpdateCheckTick) {
    FUpdateCheckPosted = true;
    FParts.Host.PostToMainWindow(TM_CHECKUPDATESAUTO);
  }
}

void TSamplingTick::UpdateTexts() {
  // Zero is excluded because 0 % 60 is also 0, and idle ticks would then rebuild the database
  // texts each time.
  const bool Periodic60 = SampleCount != 0 && SampleCount % 60 == 0;
  if (TrayIconHoverMode != 3) {
    const int Kind = HoverModeToInfoKind(TrayIconHoverMode);
    if (!IsDatabaseInfoKind(Kind) || ForceHintUpdate || Periodic60) {
      ForceHintUpdate = false;
      std::string Title, Text;
      FParts.Host.GetInfoText(Kind, Title, Text);
      FParts.Tray.SetHint(Title + "\r\n" + Text);
    }
  }
  // ForceInfoUpdate fills the panel even while the graph is hidden. Otherwise database kinds are
  // renewed every 30 samples and the others on each call.
  if (GraphSummaryEnabled && (FParts.Consumers.IsGraphShown() || ForceInfoUpdate)) {
    const int Kind = GraphInfoModeToInfoKind(GraphInfoMode);
    if (!IsDatabaseInfoKind(Kind) || ForceInfoUpdate || (SampleCount != 0 && SampleCount % 30 == 0)) {
      ForceInfoUpdate = false;
      std::string Title, Text;
      FParts.Host.GetInfoText(Kind, Title, Text);
      FParts.Consumers.SetInfoPanelText(Text);
    }
  }
}
