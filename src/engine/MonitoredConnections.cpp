#include "engine/MonitoredConnections.h"

#include "common/CallQueue.h"
#include "engine/CaptureEntries.h"
#include "engine/CounterReaders.h"

TMonitoredConnections::TMonitoredConnections(const IIPHelper& Helper, TOSVersion Version,
                                             std::unique_ptr<IAddressChangeWatch> Watch)
    : FHelper(Helper), FList(Helper, Version), FWatch(std::move(Watch)) {}

TMonitoredConnections::~TMonitoredConnections() {
  FSelf.reset();
  if (FWorker.joinable()) FWorker.join();
}

void TMonitoredConnections::Open() {
  FList.BuildList();
  StartLookups();
  FWatch->Arm();
}

bool TMonitoredConnections::AddressChangeCompleted() { return FWatch->IsArmed() && FWatch->Completed(); }

void TMonitoredConnections::HandleAddressChange() {
  RefreshList();
  FWatch->Rearm();
}

void TMonitoredConnections::RefreshList() {
  FList.BuildList();
  if (OnListRebuilt) OnListRebuilt();
  StartLookups();
}

void TMonitoredConnections::StartLookups() {
  ++FGeneration;
  if (FWorker.joinable()) {
    // Its answers belong to an older list: when they come they start the questions of this one.
    if (!FWorkerDone) {
      FLookupWanted = true;
      return;
    }
    FWorker.join();
  }
  Launch();
}

void TMonitoredConnections::Launch() {
  FLookupWanted = false;
  FWorkerDone = false;
  FWorkerGeneration = FGeneration;
  FWorker = std::thread(
      [this, Generation = FGeneration, Router = FList.RouterToLookUp(), Self = std::weak_ptr(FSelf)] {
        const TAddressLookups L = LookUpAddresses(FHelper, Router);
        FWorkerDone = true;
        Queue([Self, Generation, L] {
          if (const auto Owner = Self.lock()) (*Owner)->LookupsDone(Generation, L);
        });
      });
}

void TMonitoredConnections::LookupsDone(uint64_t Generation, const TAddressLookups& L) {
  // The answer of a worker that a later one replaced: that one answers too.
  if (Generation != FWorkerGeneration) return;
  if (FWorker.joinable()) FWorker.join();  // it has ended
  if (FLookupWanted) {
    Launch();
    return;
  }
  if (Generation != FGeneration) return;
  FList.CompleteLookups(L);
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
