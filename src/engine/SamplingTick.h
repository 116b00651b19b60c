#pragma once
// The one-second sampling tick: two successive counter readings of the monitored entry become one
// sample, which goes to the averaging windows, the sample log, the graph, the tray mini graph, the
// notifications and the pending totals. Everything it touches comes in through the interfaces below,
// so the main window hosts it and the tests drive it with fakes. GUI thread only.
#include <cstdint>
#include <string>

#include "engine/AdapterEntry.h"
#include "engine/CalcMean.h"
#include "engine/CounterReading.h"
#include "engine/HourStatus.h"

// The monitored-connection list and its counter readers.
class ITickAdapters {
public:
  virtual ~ITickAdapters() = default;
  // Builds the entry list and arms the address-change watch; the main window's creation calls it.
  virtual void Open() {}
  // True when the address-change notification is armed and has completed since the last call.
  virtual bool AddressChangeCompleted() = 0;
  // Rebuilds the entry list, refills the interface box, reselects the entry and re-arms the watch.
  virtual void HandleAddressChange() = 0;
  // The monitored entry when it exists and is up, else nullptr.
  virtual const TAdapterEntry* GetCurrentAdapter() = 0;
  virtual bool IsNetworkExcluded() = 0;
  // Raw counters of Entry; JustMonitored says the entry has just left the not-monitored state
  // (a capture entry restarts its capture then). A failing read is not Valid.
  virtual TCounterReading ReadCounters(const TAdapterEntry& Entry, bool JustMonitored) = 0;
};

// The usage database's pending totals; each call takes the database lock.
class IPendingTotals {
public:
  virtual ~IPendingTotals() = default;
  virtual void AddTraffic(uint64_t In, uint64_t Out, uint32_t DialupSeconds, bool Pending) = 0;
  // Brief: a write of another process is waited for only briefly, and while it lasts the totals
  // wait for the next flush (the tick must not stop for it).
  virtual void FlushUsage(bool Brief) = 0;
  virtual THourStatus GetCurrentHourStatus() = 0;
  // The user whose rows receive the traffic from now on; empty: the Windows user.
  virtual void SetRowUser(const std::string& UserName) = 0;
};

class ITickTray {
public:
  virtual ~ITickTray() = default;
  virtual bool GetVisible() = 0;
  // Raises an Exception when the shell refuses the icon.
  virtual void SetVisible(bool Value) = 0;
  // 0 monitoring, 1 no interface, 2 network excluded.
  virtual void SetStateIcon(int Index) = 0;
  virtual void SetHint(const std::string& Hint) = 0;
  virtual void ShowBalloon(const std::string& Title, const std::string& Text) = 0;
};

// The optional consumers of a sample and the windows around the tick.
class ITickConsumers {
public:
  virtual ~ITickConsumers() = default;
  virtual void GraphAddSample(uint64_t In, uint64_t Out) = 0;
  virtual void UpdateTrayGraphIcon() = 0;
  virtual void NotifySample(uint32_t In, uint32_t Out) = 0;
  // The notifications' measuring window starts afresh: the hours it skipped were not measured.
  virtual void RestartNotifyWindow() = 0;
  virtual bool IsGraphShown() = 0;
  virtual void SetInfoPanelText(const std::string& Text) = 0;
  virtual void RunScheduledReports() = 0;
};

// The main window that hosts the tick.
class ITickHost {
public:
  virtual ~ITickHost() = default;
  virtual void PostToMainWindow(uint32_t Msg) = 0;
  // Attaches or detaches the tick as the timer's handler; the timer itself keeps running.
  virtual void SetSamplingEnabled(bool Enabled) = 0;
  // Shows the tray failure box and ends the program; the tick object stays alive until the call
  // returns, and the tick ends right after it.
  virtual void TrayIconFailedExit() = 0;
  virtual bool IsDialupConnected() = 0;
  virtual void GetInfoText(int Kind, std::string& Title, std::string& Text) = 0;
};

struct TTickParts {
  ITickAdapters& Adapters;
  IPendingTotals& Totals;
  ITickTray& Tray;
  ITickConsumers& Consumers;
  ITickHost& Host;
};

// The user a monitored entry's rows belong to: the translated "Router" for the router, else empty
// (the Windows user).
std::string RowUserFor(const TAdapterEntry* Entry);

// Information kinds 1 to 4 are read from the usage database, so they are rebuilt only now and then.
bool IsDatabaseInfoKind(int Kind);
// The stored hover mode and graph info mode as information kinds; values outside their tables give 0.
int HoverModeToInfoKind(uint8_t Mode);
int GraphInfoModeToInfoKind(uint8_t Mode);

class TSamplingTick {
public:
  static constexpr uint32_t MaxTrayIconFailures = 120;
  static constexpr uint32_t UpdateCheckTick = 600;

  explicit TSamplingTick(const TTickParts& Parts);
  TSamplingTick(const TSamplingTick&) = delete;
  TSamplingTick& operator=(const TSamplingTick&) = delete;

  // The tick. A tick that starts while one runs (a timer inside a modal loop) does nothing.
  void TimerTimer();
  void ResetCounters();
  void ResetSampling();
  void FlushUsage();
  void RefreshHourStatus();
  // Resume from standby: the tick count restarts, and with it the one-off jobs.
  void RestartTickCount();
  // The rows of the pending totals go to the current entry's user. Called wherever the current
  // entry or the name of its user can change: the list rebuilt, settings applied, a new language.
  void FollowCurrentEntry();

  uint32_t TickCount = 0;
  uint32_t SampleCount = 0;
  uint64_t PrevIn = 0, PrevOut = 0, CurIn = 0, CurOut = 0;
  // Whether Prev and Cur are readings; a sample needs two.
  bool PrevValid = false, CurValid = false;
  TCalcMean MeanIn, MeanOut;
  THourStatus HourStatus = hsOnPeakHour;
  bool IdleIconShown = false;
  bool ForceHintUpdate = false, ForceInfoUpdate = false;
  bool NotifyHourPassed = true;  // the last sample's hour passed the notifications' hour filter
  uint32_t TrayIconFailures = 0;

private:
  enum TConsumer { cnSampleLog, cnGraph, cnTrayGraph, cnNotifications, cnCount };
  void Body();
  bool WatchTrayIcon();  // false: the program is ending
  void TakeSample();
  void UpdateTexts();
  // Runs one optional consumer; its failure is reported once until it works again.
  template <class F> void Guarded(TConsumer Which, F&& Call);

  TTickParts FParts;
  bool FInTick = false;
  bool FUpdateCheckPosted = false;
  bool FConsumerFailed[cnCount] = {};
};
