#pragma once
// The router entries of the monitored-connection list, for the configured router: one for an SNMP
// router (its hardware address filled in by the list's ARP step), one for every discovered gateway
// when the router is reached by UPnP. GUI thread.
#include <functional>

#include "engine/AdapterList.h"
#include "engine/UPnPDiscovery.h"

class TRouterEntrySource : public IOwnEntrySource {
public:
  // Gateways: the discovery table; the process's discovery by default.
  explicit TRouterEntrySource(std::function<TUPnPGatewayTable&()> Gateways = {});
  void AddEntries(TAdapterEntries& Entries) override;

private:
  std::function<TUPnPGatewayTable&()> FGateways;
};
