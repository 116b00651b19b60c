#pragma once
// A snapshot of the computer's network adapters with their addresses, masks, zones and gateways,
// merged by interface index from the IPv4 and the IPv6 adapter tables. Belongs to the thread that
// made it; users make a fresh one when they need it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/IPAddr.h"
#include "engine/IPHelper.h"

class TAdapterConfigItem {
public:
  std::string FName;  // the adapter's description
  THWAddr FHWAddr;    // the first six bytes, zero-filled when shorter
  uint32_t FIndex = 0;
  std::vector<uint32_t> FIPv4AddrList;  // network order; FIPv4MaskList[i] belongs to FIPv4AddrList[i]
  std::vector<uint32_t> FIPv4MaskList;
  std::vector<TIn6_addr> FIPv6AddrList;  // FIPv6ZoneList[i] is the scope of FIPv6AddrList[i]
  TIPAddrList FGatewayList;              // IPv4 gateways first, then IPv6 ones
  std::vector<uint32_t> FIPv6ZoneList;
};

class TAdapterConfigList {
public:
  // Reads the tables at once.
  explicit TAdapterConfigList(const IIPHelper& Helper = SystemIPHelper());

  // Reads both tables again; a table that cannot be read adds nothing.
  void Refresh();
  // The item of that interface index, appended when there is none yet.
  TAdapterConfigItem& ItemByIndex(uint32_t Index);

  size_t Count() const { return FItems.size(); }
  const TAdapterConfigItem& operator[](size_t I) const { return *FItems.at(I); }

private:
  void ReadIPv4();
  void ReadIPv6();

  const IIPHelper& FHelper;
  std::vector<std::unique_ptr<TAdapterConfigItem>> FItems;  // in the order indexes were first met
};
