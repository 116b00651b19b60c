#pragma once
// Traffic notifications: every sample grows a measuring window; when its period is over, or as soon as
// a "more than" condition holds, the condition is tested and, when it holds, the chosen actions run.
// The actions themselves belong to the main window, reached through INotifyActions. GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

// The sums of the samples since the window started. Its time is the monotonic tick count's, so a
// change of the clock neither ends a window early nor stretches it.
struct TNotifyWindow {
  uint64_t StartTick = 0;
  uint64_t SumIn = 0, SumOut = 0;
  void Add(uint32_t In, uint32_t Out);
  // Both sums to 0 and the start to now.
  void Reset();
  // Whole seconds from the start to now.
  int64_t ElapsedSeconds() const;
};

// The amount in bytes: NotifyConditionAmount in the unit NotifyConditionAmountUnit (KB, MB, GB by the
// kilo base of VolumeMult, or bytes); another unit fails the assertion.
uint64_t GetNotifyThreshold();
// NotifyTimeMin in seconds by NotifyTimeUnit (seconds, minutes, hours); another unit fails the
// assertion.
uint64_t GetNotifyPeriod();
// Conditions 2, 3, 4 and 6 ask for more than the amount and may hold before the period ends.
bool IsMoreCondition(uint8_t Condition);
// Whether condition 0 ... 7 holds for the sums; another value fails the assertion.
bool NotifyConditionHolds(uint8_t Condition, uint64_t In, uint64_t Out, uint64_t Threshold);
// The English words of a condition in the message ("received less", ...).
const char* NotifyConditionWords(uint8_t Condition);
// The message of a notification, translated, with the volumes as volume texts.
std::string NotificationMessage(uint8_t Condition, uint64_t PeriodSeconds, uint64_t Threshold, uint64_t In,
                                uint64_t Out);

// What a notification does, carried out by the main window.
class INotifyActions {
public:
  virtual ~INotifyActions() = default;
  virtual bool FileExists(const std::string& FileName) = 0;
  // Starts playing the file and returns.
  virtual void PlaySoundFile(const std::string& FileName) = 0;
  // Whether a timed message (a notification, a quota warning) is on screen.
  virtual bool IsTimedMessageOpen() = 0;
  // A timed message of Seconds; WithAction ends it in the power action of ShutdownType.
  virtual void ShowTimedMessage(int32_t Seconds, const std::string& Text, bool WithAction) = 0;
  // Starts Program with Params; with a non-empty Notify the program finds the message in the
  // environment variable NOTIFY. A failure is reported to the user by the launch itself.
  virtual void LaunchProgram(const std::string& Program, const std::string& Params, const std::string& Notify) = 0;
  // Hangs up every active dial-up connection.
  virtual void HangUpDialup() = 0;
  virtual bool IsFullScreenAppActive() = 0;
  // The graph window shown without activation, remembered as brought up by a notification.
  virtual void ShowGraphFromNotification() = 0;
  // The graph window hidden again when a notification brought it up.
  virtual void HideGraphFromNotification() = 0;
  // Sends the mail over the program's account on a thread of its own; failures are dropped.
  virtual void SendMailInBackground(std::vector<std::string> Body, std::string Subject) = 0;
};

class TTrafficNotifier {
public:
  explicit TTrafficNotifier(INotifyActions& Actions) : FActions(Actions) {}

  // One sample of the tick (the hour filter has passed): grows the window, then tests the condition
  // when the period is over or a "more than" condition already holds.
  void NotifySample(uint32_t In, uint32_t Out);
  // A fresh window: after the settings are applied, on resume from standby, when the hour filter
  // lets samples through again and when the clock was changed, so no window spans time that was not
  // measured.
  void Reset() { FWindow.Reset(); }
  // A new dial-up connection gets a whole period before the hang-up action can end it again.
  void OnNewDialupConnection();
  // Builds the message and runs the chosen actions in their order.
  void ExecNotifications();
  // The sound when its file exists (surrounding quotes removed), then the 30-second message unless
  // one is already on screen.
  void PlayNotification(const std::string& SoundFile, const std::string& Text);

  const TNotifyWindow& Window() const { return FWindow; }

private:
  INotifyActions& FActions;
  TNotifyWindow FWindow;
};
