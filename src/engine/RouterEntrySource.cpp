/*
 * Builds adapter list entries for the configured router and appends them to the caller's list.
 * AddEntries branches on RouterInfo.UseSNMP: the SNMP path asks the IP helper for the MAC address
 * and adds one entry, while the UPnP path adds one entry per list in the discovery table, which it
 * reads under that table's lock. An incomplete configuration adds nothing.
 */
#include "engine/RouterEntrySource.h"

#include <charconv>

#include "common/IPAddr.h"
#include "common/Language.h"
#include "engine/Networks.h"
#include "engine/Settings.h"

namespace {

// "00-1A-2B-..." into at most eight bytes; a part that is no hexadecimal byte gives 0.
std::array<uint8_t, 8> ParseMAC(const std::string& Text) {
  // Bytes start at zero, so parts the text lacks stay 0: "00-1A-2B" fills three bytes and leaves
  // five zeros, and empty text gives eight zeros.
  std::array<uint8_t, 8> Bytes{};
  size_t Start = 0;
  for (size_t I = 0; I < Bytes.size() && Start <= Text.size(); ++I) {
    size_t End = Text.find('-', Start);
    if (End == std::string::npos) End = Text.size();
    unsigned V = 0;
    const auto R = std::from_chars(Text.data() + Start, Text.data() + End, V, 16);
    // The number must use up the whole part: "1G" stops at the G and gives 0, and "1FF" parses but
    // is above 0xFF, so it gives 0 too.
    Bytes[I] = R.ec == std::errc() && R.ptr == Text.data() + End && V <= 0xFF ? static_cast<uint8_t>(V) : 0;
    if (End == Text.size()) break;
    Start = End + 1;
  }
  return Bytes;
}

std::unique_ptr<TAdapterEntry> Entry(const std::string& Name, uint32_t Addr, std::array<uint8_t, 8> HWAddr) {
  return std::make_unique<TAdapterEntry>(Name, RouterGuid, TIPAddr(Addr), HWAddr, akRouter, 0, true);
}

}  // namespace

TRouterEntrySource::TRouterEntrySource(const IIPHelper& Helper, std::function<TUPnPGatewayTable&()> Gateways)
    : FHelper(Helper), FGateways(std::move(Gateways)) {
  // Filling in the default here lets AddEntries call FGateways without a check. The discovery
  // object is looked up at each call, not at construction.
  if (!FGateways) FGateways = []() -> TUPnPGatewayTable& { return GetUPnPDiscovery().Gateways; };
}

void TRouterEntrySource::AddEntries(TAdapterEntries& Entries) {
  if (!RouterInfo.IsValid()) return;
  const std::string Router = Translate("Router");
  if (RouterInfo.UseSNMP) {
    std::string MAC;
    // The outcome of the lookup is not tested: if MAC stays empty, ParseMAC yields zeros and the
    // entry is still added.
    GetMACAddress(RouterInfo.Address, MAC, FHelper);
    Entries.push_back(Entry(Router + " " + IPv4ToStr(RouterInfo.Address) + " / " + RouterInfo.Intf,
                            RouterInfo.Address, ParseMAC(MAC)));
    return;
  }
  TUPnPGatewayTable& Table = FGateways();
  // Held for the whole loop, because the loop follows iterators and pointers into the table.
  std::lock_guard G(Table.Lock());
  for (const auto& [Usn, List] : Table.Lists) {
    const auto It = List->Items.find(RouterInfo.UDN);
    // A list without the configured UDN still gets an entry, named with the bare word. Address and
    // MAC are zero on this path.
    Entries.push_back(Entry(It == List->Items.end() ? Router : Router + " " + It->second->FFriendlyName, 0, {}));
  }
}
