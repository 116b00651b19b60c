#pragma once
// The seam to the system's TCP and UDP tables with their owning modules: one plain row per
// endpoint, so the window's tree is built and tested without the system.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/IPAddr.h"

enum TNetStatTable : uint8_t { ntTcp4, ntUdp4, ntTcp6, ntUdp6 };

inline constexpr uint32_t NetStatProtocolTcp = 6;
inline constexpr uint32_t NetStatProtocolUdp = 17;
inline constexpr uint32_t TcpStateEstablished = 5;

struct TNetStatRow {
  uint32_t PID = 0;
  TIPAddr LocalAddr, RemoteAddr;  // the remote one is the family's zero address for UDP
  uint16_t LocalPort = 0, RemotePort = 0;  // network byte order, as the tables give them
  uint32_t State = 0;  // TCP state 1..12; 0 for UDP
  // Empty when the owner cannot be queried (a protected process, say).
  std::string ModuleName, ModulePath;
};

class INetStatTables {
public:
  virtual ~INetStatTables() = default;
  // The tables can be read; without them nothing is. The owner lookups may be missing.
  virtual bool Available() const = 0;
  // The table can be read on this system.
  virtual bool HasTable(TNetStatTable Table) const = 0;
  // Rows in table order; false (and no rows) when the table cannot be read now. OnlyEstablished
  // leaves out rows before their owner is asked, as the lookup is the costly part. Without the
  // owner lookup the rows still come, with empty module names.
  virtual bool Read(TNetStatTable Table, bool OnlyEstablished, std::vector<TNetStatRow>& Rows) const = 0;
};

// The system's tables; on the host build tables that are not available. Shared: a read left running
// by a closed window may outlast everything else, to the end of the process.
std::shared_ptr<const INetStatTables> SystemNetStatTables();
