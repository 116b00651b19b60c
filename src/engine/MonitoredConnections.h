#pragma once
// The monitored-connection list as the sampling tick sees it: the current entry, whether its network
// is excluded, its counters, and the rebuild after an address change. GUI thread only.
#include <functional>
#include <memory>

#include "engine/AdapterList.h"
#include "engine/AddressChangeWatch.h"
#include "engine/IPHelper.h"
#include "engine/RouterComm.h"
#include "engine/SamplingTick.h"

class TWinPCap;

class TMonitoredConnections : public ITickAdapters {
public:
  TMonitoredConnections(const IIPHelper& Helper, TOSVersion Version, std::unique_ptr<IAddressChangeWatch> Watch);

  // Builds the list and arms the address-change watch.
  void Open() override;
  bool AddressChangeCompleted() override;
  // Rebuilds the list, lets the windows that show it follow (OnListRebuilt) and re-arms the watch.
  void HandleAddressChange() override;
  // Rebuilds the list and lets the windows follow, without touching the watch (a new gateway, the
  // router chosen).
  void RefreshList();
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
  const IIPHelper& FHelper;
  TAdapterList FList;
  std::unique_ptr<IAddressChangeWatch> FWatch;
  TWinPCap* FCapture = nullptr;
  std::unique_ptr<IOwnEntrySource> FCaptureSource;
  const TRouterComm* FRouterPoller = nullptr;
};
