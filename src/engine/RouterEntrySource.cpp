/*
 * Turns the configured router into adapter entries that all carry RouterGuid, so only their names
 * and addresses can tell them apart.
 */
#include "engine/RouterEntrySource.h"

#include "common/IPAddr.h"
#include "common/Language.h"
#include "engine/Settings.h"

namespace {

std::unique_ptr<TAdapterEntry> Entry(const std::string& Name, uint32_t Addr, std::array<uint8_t, 8> HWAddr) {
  return std::make_unique<TAdapterEntry>(Name, RouterGuid, TIPAddr(Addr), HWAddr, akRouter, 0, true);
}

}  // namespace

TRouterEntrySource::TRouterEntrySource(std::function<TUPnPGatewayTable&()> Gateways)
    : FGateways(std::move(Gateways)) {
  if (!FGateways) FGateways = []() -> TUPnPGatewayTable& { return GetUPnPDiscovery().Gateways; };
}

void TRouterEntrySource::AddEntries(TAdapterEntries& Entries) {
  // With UPnP chosen but an empty UDN it ends here, before FGateways could create the discovery.
  if (!RouterInfo.IsValid()) return;
  const std::string Router = Translate("Router");
  if (RouterInfo.UseSNMP) {
    // Its hardware address comes with the list's ARP answers.
    Entries.push_back(Entry(Router + " " + IPv4ToStr(RouterInfo.Address) + " / " + RouterInfo.Intf,
                            RouterInfo.Address, {}));
    return;
  }
  TUPnPGatewayTable& Table = FGateways();
  // Held through the whole loop, as the friendly names are read from items that discovery may
  // replace.
  std::lock_guard G(Table.Lock());
  for (const auto& [Usn, List] : Table.Lists) {
    const auto It = List->Items.find(RouterInfo.UDN);
    // A list without the configured UDN still gives an entry, under the bare translated name.
    Entries.push_back(Entry(It == List->Items.end() ? Router : Router + " " + It->second->FFriendlyName, 0, {}));
  }
}
