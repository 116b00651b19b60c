#pragma once
// The seam to the system's IP interface library: its adapter, interface and address tables as
// plain rows, and ARP. The decisions made over them (which adapters are listed, which gateway is
// current, which interfaces an aggregate counts) stay portable.
#include <cstdint>
#include <string>
#include <vector>

#include "common/Guid.h"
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

// One row of the newer interface table (Windows 6.0 and later), 64-bit counters.
struct TIfRow2 {
  uint32_t InterfaceIndex = 0;
  TGuid InterfaceGuid;
  std::string Description;
  uint32_t Type = 0;  // the interface-type number: 6 Ethernet, 23 PPP, 24 loopback, 71 wireless...
  uint32_t TunnelType = 0, MediaType = 0, PhysicalMediumType = 0, AccessType = 0, DirectionType = 0;
  uint8_t Flags = 0;  // the interface-and-operational-status flags byte
  uint32_t OperStatus = 0;  // 1 is up
  std::vector<uint8_t> PhysicalAddress;  // as long as the row says
  uint64_t InOctets = 0, OutOctets = 0;
};

inline constexpr uint8_t IfFlagHardwareInterface = 0x01;
inline constexpr uint8_t IfFlagFilterInterface = 0x02;
inline constexpr uint8_t IfFlagConnectorPresent = 0x04;

// One row of the older interface table, 32-bit counters.
struct TIfRow {
  uint32_t Index = 0;
  uint32_t Type = 0;
  std::string Description;
  std::vector<uint8_t> PhysAddr;  // as long as the row says
  uint32_t OperStatus = 0;        // 4 connected, 5 operational
  uint32_t InOctets = 0, OutOctets = 0;
};

// One adapter of the adapter map: which interface index an adapter name has.
struct TInterfaceMapItem {
  uint32_t Index = 0;
  std::string Name;
};

// One row of the IPv4 address table.
struct TIPAddrRow {
  uint32_t Addr = 0;  // network order
  uint32_t Index = 0;
};

class IIPHelper {
public:
  virtual ~IIPHelper() = default;
  // False when the table cannot be read (Rows then holds nothing).
  virtual bool ReadIPv4Adapters(std::vector<TIPv4AdapterRow>& Rows) const = 0;
  virtual bool ReadIPv6Adapters(std::vector<TIPv6AdapterRow>& Rows) const = 0;
  // An ARP request for Addr (network order) from any local address; the hardware address found.
  virtual bool SendArp(uint32_t Addr, std::vector<uint8_t>& HWAddr) const = 0;

  // The newer interface table and its lookups are all bound (Windows 6.0 and later).
  virtual bool HasIfTable2() const = 0;
  // Rows in table order.
  virtual bool ReadIfTable2(std::vector<TIfRow2>& Rows) const = 0;
  // The row of the interface that has this GUID; false when none has, or the row cannot be read.
  virtual bool ReadIfEntry2(const TGuid& InterfaceGuid, TIfRow2& Row) const = 0;
  // The older interface table, sorted by index, and its row of one index.
  virtual bool ReadIfTable(std::vector<TIfRow>& Rows) const = 0;
  virtual bool ReadIfEntry(uint32_t Index, TIfRow& Row) const = 0;
  virtual bool ReadInterfaceInfo(std::vector<TInterfaceMapItem>& Items) const = 0;
  // Sorted by address.
  virtual bool ReadIpAddrTable(std::vector<TIPAddrRow>& Rows) const = 0;
};

// The system's tables; on the host build a helper that finds nothing.
const IIPHelper& SystemIPHelper();
