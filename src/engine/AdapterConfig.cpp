/*
 * Fills one item per interface from two table reads. Refresh empties the list, then the IPv4 pass
 * and the IPv6 pass each look up or append items through ItemByIndex, so an adapter in both tables
 * ends as one item. The IPv4 pass runs first, which puts its gateways ahead of the IPv6 ones in
 * the shared gateway list.
 */
#include "engine/AdapterConfig.h"

#include <algorithm>

namespace {
THWAddr FirstSixBytes(const std::vector<uint8_t>& Bytes) {
  THWAddr HW;
  std::copy_n(Bytes.begin(), std::min<size_t>(Bytes.size(), HW.FValue.size()), HW.FValue.begin());
  return HW;
}
}  // namespace

TAdapterConfigList::TAdapterConfigList(const IIPHelper& Helper) : FHelper(Helper) { Refresh(); }

void TAdapterConfigList::Refresh() {
  FItems.clear();
  ReadIPv4();
  ReadIPv6();
}

// Items are held by pointer, so a returned reference survives later appends; Refresh ends it.
TAdapterConfigItem& TAdapterConfigList::ItemByIndex(uint32_t Index) {
  for (auto& Item : FItems)
    if (Item->FIndex == Index) return *Item;
  FItems.push_back(std::make_unique<TAdapterConfigItem>());
  FItems.back()->FIndex = Index;
  return *FItems.back();
}

void TAdapterConfigList::ReadIPv4() {
  std::vector<TIPv4AdapterRow> Rows;
  if (!FHelper.ReadIPv4Adapters(Rows)) return;
  for (const TIPv4AdapterRow& Row : Rows) {
    // Loopback and tunnel pseudo-interfaces have no hardware address.
    if (Row.HWAddr.empty()) continue;
    TAdapterConfigItem& Item = ItemByIndex(Row.Index);
    Item.FName = Row.Description;
    Item.FHWAddr = FirstSixBytes(Row.HWAddr);
    // "0.0.0.0" (no address) and a 255.255.255.255 mask are both refused, so both are skipped.
    for (const auto& A : Row.Addresses) {
      uint32_t Addr, Mask;
      // Address and mask are pushed together or not at all, which keeps the two lists parallel.
      if (TryStrToIPv4(A.Address, Addr) && TryStrToIPv4(A.Mask, Mask)) {
        Item.FIPv4AddrList.push_back(Addr);
        Item.FIPv4MaskList.push_back(Mask);
      }
    }
    for (const std::string& G : Row.Gateways) {
      uint32_t Addr;
      if (TryStrToIPv4(G, Addr)) Item.FGatewayList.emplace_back(Addr);
    }
  }
}

void TAdapterConfigList::ReadIPv6() {
  std::vector<TIPv6AdapterRow> Rows;
  if (!FHelper.ReadIPv6Adapters(Rows)) return;
  for (const TIPv6AdapterRow& Row : Rows) {
    // Here an adapter must also be up; the IPv4 pass checks no status.
    if (Row.HWAddr.empty() || Row.OperStatus != AdapterOperStatusUp) continue;
    TAdapterConfigItem& Item = ItemByIndex(Row.Index);
    // An adapter met in both tables ends with this table's name and hardware address.
    Item.FName = Row.Description;
    Item.FHWAddr = FirstSixBytes(Row.HWAddr);
    for (const auto& U : Row.Unicast) {
      if (U.Address.Ver != atIPv6) continue;
      Item.FIPv6AddrList.push_back(U.Address.V6Addr);
      Item.FIPv6ZoneList.push_back(U.ZoneId);
    }
    for (const TIPAddr& G : Row.Gateways)
      if (G.Ver == atIPv6) Item.FGatewayList.push_back(G);
  }
}
