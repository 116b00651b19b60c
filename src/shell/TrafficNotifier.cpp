#include "shell/TrafficNotifier.h"

#include <algorithm>
#include <limits>

#include "common/Conversion.h"
#include "common/Exceptions.h"
#include "common/Language.h"
#include "engine/Settings.h"
#include "engine/SharedRoutines.h"
#include "engine/UnitFormat.h"
#include "platform/Clock.h"
#include "stats/QuotaOveruse.h"

void TNotifyWindow::Add(uint32_t In, uint32_t Out) {
  SumIn += In;
  SumOut += Out;
}

void TNotifyWindow::Reset() {
  SumIn = SumOut = 0;
  StartTick = Clock().TickCount();
}

int64_t TNotifyWindow::ElapsedSeconds() const {
  const uint64_t Now = Clock().TickCount();
  return Now > StartTick ? static_cast<int64_t>((Now - StartTick) / 1000) : 0;
}

namespace {

// A * B, or the largest 64-bit value when the product would overflow. The test divides instead of
// multiplying, so it cannot overflow itself, and A != 0 guards the division.
uint64_t Saturated(uint64_t A, uint64_t B) {
  if (A != 0 && B > std::numeric_limits<uint64_t>::max() / A) return std::numeric_limits<uint64_t>::max();
  return A * B;
}

}  // namespace

uint64_t GetNotifyThreshold() {
  // With a base of 1024, an amount of 5 in unit 2 is 5 * 1024 * 1024 * 1024 = 5368709120 bytes.
  const uint64_t K = GetKiloBase(VolumeMult);
  switch (NotifyConditionAmountUnit) {
    case 0: return Saturated(NotifyConditionAmount, K);
    case 1: return Saturated(NotifyConditionAmount, K * K);
    case 2: return Saturated(NotifyConditionAmount, K * K * K);
    case 3: return NotifyConditionAmount;
    default: Assert(false, "shared", 1319); return 0;
  }
}

uint64_t GetNotifyPeriod() {
  switch (NotifyTimeUnit) {
    case 0: return NotifyTimeMin;
    // Widened before multiplying, so the product is computed in 64 bits.
    case 1: return uint64_t{NotifyTimeMin} * 60;
    case 2: return uint64_t{NotifyTimeMin} * 3600;
    default: Assert(false, "shared", 1290); return 0;
  }
}

bool IsMoreCondition(uint8_t C) { return C == 2 || C == 3 || C == 4 || C == 6; }

// All comparisons are strict: a sum exactly equal to T meets neither a "less" nor a "more"
// condition.
bool NotifyConditionHolds(uint8_t Condition, uint64_t In, uint64_t Out, uint64_t T) {
  switch (Condition) {
    case 0: return In < T;
    case 1: return Out < T;
    case 2: return In > T;
    case 3: return Out > T;
    case 4: return In > T || Out > T;
    case 5: return In < T || Out < T;
    case 6: return In > T && Out > T;
    case 7: return In < T && Out < T;
    default: Assert(false, "Main", 2218); return false;
  }
}

const char* NotifyConditionWords(uint8_t Condition) {
  // Indexed by the condition number, so the order must match the cases of NotifyConditionHolds.
  static const std::string_view Words[] = {
      TranslatableText("received less"),         TranslatableText("sent less"),
      TranslatableText("received more"),         TranslatableText("sent more"),
      TranslatableText("received or sent more"), TranslatableText("received or sent less"),
      TranslatableText("received and sent more"), TranslatableText("received and sent less")};
  return Condition < 8 ? Words[Condition].data() : "";
}

std::string NotificationMessage(uint8_t Condition, uint64_t PeriodSeconds, uint64_t Threshold, uint64_t In,
                                uint64_t Out) {
  // The threshold and both sums share one unit format, so the volumes in the message can be
  // compared directly. The period is cut to whole minutes: 90 seconds reads as 1.
  const TUnitFormat U = CurrentUnitFormat();
  return TranslateFormat("Within the last %d minutes there was %s than %s of data: received %s, sent %s",
                         static_cast<int64_t>(PeriodSeconds / 60), Translate(NotifyConditionWords(Condition)),
                         FormatVolume(U, Threshold), FormatVolume(U, In), FormatVolume(U, Out));
}

void TTrafficNotifier::NotifySample(uint32_t In, uint32_t Out) {
  FWindow.Add(In, Out);
  const uint64_t T = GetNotifyThreshold();
  // Only "more" conditions can be settled early: the sums never shrink within a window, so once
  // true they stay true, while a "less" condition may still fail. With T = 1000 and condition 2,
  // received samples of 600 and 500 fire at the second one, at 1100.
  const bool Early = IsMoreCondition(NotifyCondition) && NotifyConditionHolds(NotifyCondition, FWindow.SumIn, FWindow.SumOut, T);
  // A negative elapsed time is raised to 0 first; cast directly to unsigned it would become huge
  // and end the window at once.
  if (!Early && static_cast<uint64_t>(std::max<int64_t>(FWindow.ElapsedSeconds(), 0)) < GetNotifyPeriod()) return;
  // Reached with Early false only when the period is over. The graph is hidden only then, after a
  // whole period in which the condition did not hold.
  if (Early || NotifyConditionHolds(NotifyCondition, FWindow.SumIn, FWindow.SumOut, T)) ExecNotifications();
  else if (NotifyActions & naShowGraph) FActions.HideGraphFromNotification();
  FWindow.Reset();
}

void TTrafficNotifier::OnNewDialupConnection() {
  if (NotifyActions & naDropDialup) FWindow.Reset();
}

void TTrafficNotifier::PlayNotification(const std::string& SoundFile, const std::string& Text) {
  std::string File = SoundFile;
  // The length test keeps a lone quote character from counting as both the opening and the closing
  // one.
  if (File.size() >= 2 && File.front() == '"' && File.back() == '"') File = File.substr(1, File.size() - 2);
  if (!File.empty() && FActions.FileExists(File)) FActions.PlaySoundFile(File);
  if (!FActions.IsTimedMessageOpen()) FActions.ShowTimedMessage(30, Text, false);
}

void TTrafficNotifier::ExecNotifications() {
  // Built once, before any action runs, so the message box, the launched program and the mail all
  // report the same figures.
  const std::string Message =
      NotificationMessage(NotifyCondition, GetNotifyPeriod(), GetNotifyThreshold(), FWindow.SumIn, FWindow.SumOut);
  // Another message on screen (a quota warning, the last notification) holds the countdown back; this
  // notification's own message does not, or sound and shutdown chosen together would never shut down.
  const bool MessageWasOpen = FActions.IsTimedMessageOpen();
  if (NotifyActions & naMsgAndSound) PlayNotification(NotifySound, Message);
  if (NotifyActions & naExecProg) {
    std::string Program, Params;
    SplitCommandLine(ExecProg, Program, Params);
    FActions.LaunchProgram(Program, Params, Message);
  }
  if (NotifyActions & naDropDialup) FActions.HangUpDialup();
  // The countdown is offered once: the choice is dropped until the user makes it again.
  if ((NotifyActions & naShutdown) && !MessageWasOpen) {
    FActions.ShowTimedMessage(60, Translate("Your computer will be shut down as per your instruction") + ": " + Message,
                              true);
    // Clears only this bit, leaving the other chosen actions for later notifications. The cast is
    // needed because ~ yields an int.
    NotifyActions &= static_cast<uint8_t>(~naShutdown);
  }
  // The full-screen setting holds back the graph alone; the other actions run regardless.
  if ((NotifyActions & naShowGraph) && !(HideGraphOnFullScreen && FActions.IsFullScreenAppActive()))
    FActions.ShowGraphFromNotification();
  if (NotifyActions & naSendMail)
    FActions.SendMailInBackground(SplitTextLines(Message), "Trafnix " + Translate("Notification"));
}
