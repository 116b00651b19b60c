#include "engine/MonitoredConnections.h"

#include "common/CallQueue.h"
#include "engine/CaptureEntries.h"
#include "engine/CounterReaders.h"

TMonitoredConnections::TMonitoredConnections(const IIPHelper& Helper, TOSVersion Version,
                                             std::unique_ptr<IAddressChangeWatch> Watch)
    : FHelper(Helper), FList(Helper, Version), FWatch(std::move(Watch)) {}

TMonitoredConnections::~TMonitoredConnections() {
  FSelf.reset();
  // Its questions use the helper, which may go with the owner: waited for, not left to run.
  try {
    FWorker.Join();
  } catch (...) {
  }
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
  if (FWorker.Running() && !FWorker.Done()) {
    // Its answers belong to an older list: when they come they start the questions of this one.
    FLookupWanted = true;
    return;
  }
  Launch();
}

void TMonitoredConnections::Launch() {
  FLookupWanted = false;
  FAnswerPending = true;
  FWorkerGeneration = FGeneration;
  auto Answer = std::make_shared<TAddressLookups>();
  FWorker = TAbandonableThread(
      [&Helper = FHelper, Router = FList.RouterToLookUp(), Answer] { *Answer = LookUpAddresses(Helper, Router); },
      [Generation = FGeneration, Self = std::weak_ptr(FSelf), Answer] {
        Queue([Self, Generation, Answer] {
          if (const auto Owner = Self.lock()) (*Owner)->LookupsDone(Generation, *Answer);
        });
      });
}

void TMonitoredConnections::LookupsDone(uint64_t Generation, const TAddressLookups& L) {
  // The answer of a worker that a later one replaced: that one answers too.
  if (Generation != FWorkerGeneration) return;
  FAnswerPending = false;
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
  // The list gets a bare pointer while FCaptureSource keeps ownership; a null Capture takes the
  // source away from the list as well.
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
