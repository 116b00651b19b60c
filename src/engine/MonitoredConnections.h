#pragma once
// The monitored-connection list as the sampling tick sees it: the current entry, whether its network
// is excluded, its counters, and the rebuild after an address change. GUI thread only; the ARP
// questions of a rebuild go to a worker, and their answers complete the list through the GUI call
// queue.
#include <atomic>
#include <functional>
#include <memory>

#include "common/Thread.h"
#include "engine/AdapterList.h"
#include "engine/AddressChangeWatch.h"
#include "engine/IPHelper.h"
#include "engine/RouterComm.h"
#include "engine/SamplingTick.h"

class TWinPCap;

class TMonitoredConnections : public ITickAdapters {
public:
  TMonitoredConnections(const IIPHelper& Helper, TOSVersion Version, std::unique_ptr<IAddressChangeWatch> Watch);
  ~TMonitoredConnections() override;
  TMonitoredConnections(const TMonitoredConnections&) = delete;
  TMonitoredConnections& operator=(const TMonitoredConnections&) = delete;

  // Builds the list and arms the address-change watch.
  void Open() override;
  bool AddressChangeCompleted() override;
  // Rebuilds the list, lets the windows that show it follow (OnListRebuilt) and re-arms the watch.
  void HandleAddressChange() override;
  // Rebuilds the list and lets the windows follow, without touching the watch (a new gateway, the
  // router chosen). The windows follow again once the ARP answers completed the list.
  void RefreshList();
  // ARP answers are still to come for the last rebuild.
  bool LookupsPending() const { return FLookupWanted || FAnswerPending; }
  const TAdapterEntry* GetCurrentAdapter() override { return FList.GetCurrentAdapter(); }
  bool IsNetworkExcluded() override { return FList.NetworkExcluded(); }
  // Interfaces and aggregates through the newer table where the system has it, else the older one.
  TCounterReading ReadCounters(const TAdapterEntry& Entry, bool JustMonitored) override;

  TAdapterList& List() { return FList; }
  // The capture engine behind the capture entries (none: no capture entries, their counters 0/0);
  // set before Open.
  void SetCapture(TWinPCap* Capture);
  // The poller whose counters the router entry reads; without one the entry reads 0/0.
  void SetRouterPoller(const TRouterComm* Poller) { FRouterPoller = Poller; }
  // The settings window refills its interface box and reselects the entry here.
  std::function<void()> OnListRebuilt;

private:
  void StartLookups();
  void Launch();
  void LookupsDone(uint64_t Generation, const TAddressLookups& Lookups);
  const IIPHelper& FHelper;
  TAdapterList FList;
  std::unique_ptr<IAddressChangeWatch> FWatch;
  TWinPCap* FCapture = nullptr;
  std::unique_ptr<IOwnEntrySource> FCaptureSource;
  const TRouterComm* FRouterPoller = nullptr;
  // One worker at a time; a rebuild while it asks waits for it and asks again.
  TAbandonableThread FWorker;
  bool FAnswerPending = false;  // the worker's answer has not come back yet
  bool FLookupWanted = false;
  uint64_t FGeneration = 0;   // of the last rebuild
  uint64_t FWorkerGeneration = 0;  // whose questions the worker asks
  // Gone with this object, so that an answer still queued finds nothing to complete.
  std::shared_ptr<TMonitoredConnections*> FSelf = std::make_shared<TMonitoredConnections*>(this);
};
