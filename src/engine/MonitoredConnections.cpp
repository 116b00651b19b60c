#include "engine/MonitoredConnections.h"

#include "engine/CaptureEntries.h"
#include "engine/CounterReaders.h"

TMonitoredConnections::TMonitoredConnections(const IIPHelper& Helper, TOSVersion Version,
                                             std::unique_ptr<IAddressChangeWatch> Watch)
    : FHelper(Helper), FList(Helper, Version), FWatch(std::move(Watch)) {}

void TMonitoredConnections::Open() {
  FList.RefreshAdapters();
  FWatch->Arm();
}

bool TMonitoredConnections::AddressChangeCompleted() { return FWatch->IsArmed() && FWatch->Completed(); }

void TMonitoredConnections::HandleAddressChange() {
  RefreshList();
  FWatch->Rearm();
}

void TMonitoredConnections::RefreshList() {
  FList.RefreshAdapters();
  if (OnListRebuilt) OnListRebuilt();
}

void TMonitoredConnections::SetCapture(TWinPCap* Capture) {
  FCapture = Capture;
  FCaptureSource = Capture ? std::make_unique<TCaptureEntrySource>(*Capture) : nullptr;
  FList.SetCaptureSource(FCaptureSource.get());
}

TCounterReading TMonitoredConnections::ReadCounters(const TAdapterEntry& Entry, bool JustMonitored) {
  TCounterReading R;
  if (Entry.Kind == akCaptureDevice) return FCapture ? ReadCaptureCounters(*FCapture, Entry, JustMonitored) : R;
  // The router's counters come from its own thread.
  if (Entry.Kind == akRouter) return FRouterPoller ? FRouterPoller->Counters() : R;
  R.Valid = FHelper.HasIfTable2() ? ReadIfTable2Counters(FHelper, R.In, R.Out, Entry.Kind, Entry.Guid)
                                  : ReadIfTableCounters(FHelper, R.In, R.Out, Entry.Kind, Entry.Guid);
  return R;
}
