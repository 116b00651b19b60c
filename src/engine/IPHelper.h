#pragma once
// The seam to the system's IP interface library: its two adapter tables as plain rows, and ARP.
// The decisions made over them (which adapters are listed, which gateway is current) stay portable.
#include <cstdint>
#include <string>
#include <vector>

#include "common/IPAddr.h"

// One adapter of the IPv4 table, its addresses as the table writes them.
struct TIPv4AdapterRow {
  struct TAddress {
    std::string Address, Mask;
  };
  uint32_t Index = 0;
  std::string Description;
  std::vector<uint8_t> HWAddr;  // as long as the table says, possibly empty
  std::vector<TAddress> Addresses;
  std::vector<std::string> Gateways;
};

// One adapter of the IPv6 table.
struct TIPv6AdapterRow {
  struct TUnicast {
    TIPAddr Address;
    uint32_t ZoneId = 0;
  };
  uint32_t Index = 0;
  std::string Description;
  std::vector<uint8_t> HWAddr;
  uint32_t OperStatus = 0;  // 1 is up
  std::vector<TUnicast> Unicast;
  std::vector<TIPAddr> Gateways;
};

inline constexpr uint32_t AdapterOperStatusUp = 1;

class IIPHelper {
public:
  virtual ~IIPHelper() = default;
  // False when the table cannot be read (Rows then holds nothing).
  virtual bool ReadIPv4Adapters(std::vector<TIPv4AdapterRow>& Rows) const = 0;
  virtual bool ReadIPv6Adapters(std::vector<TIPv6AdapterRow>& Rows) const = 0;
  // An ARP request for Addr (network order) from any local address; the hardware address found.
  virtual bool SendArp(uint32_t Addr, std::vector<uint8_t>& HWAddr) const = 0;
};

// The system's tables; on the host build a helper that finds nothing.
const IIPHelper& SystemIPHelper();
