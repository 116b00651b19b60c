#pragma once
// The router to monitor, over SNMP or UPnP.
#include <cstdint>
#include <string>

struct TRouterInfo {
  bool UseSNMP = false;
  uint32_t Address = 0;  // IPv4, network byte order
  std::string Intf;      // the SNMP interface description to match
  std::string UDN;       // the UPnP device key

  bool IsValid() const { return UseSNMP ? Address != 0 && !Intf.empty() : !UDN.empty(); }
  friend bool operator==(const TRouterInfo&, const TRouterInfo&) = default;
};
