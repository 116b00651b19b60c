#pragma once
// One choice of the monitored-connection list.
#include <array>
#include <cstdint>
#include <string>

#include "common/IPAddr.h"

enum TAdapterKind : uint8_t {
  akAllConnections = 0,
  akAllDialup = 1,
  akAllEthernet = 2,
  akInterface = 3,
  akAllWireless = 4,
  akRouter = 5,
  akCaptureDevice = 6,
  akAllMobileBroadband = 7,
};

class TAdapterEntry {
public:
  TAdapterEntry(std::string Name, std::string Guid, TIPAddr IPAddr, std::array<uint8_t, 8> HWAddr,
                uint8_t Kind, int32_t IfIndex, bool IsUp)
      : Name(std::move(Name)), Guid(std::move(Guid)), IPAddr(IPAddr), HWAddr(HWAddr), Kind(Kind),
        IfIndex(IfIndex), IsUp(IsUp) {}

  // A single interface shows its own name; the other kinds' English names are translated.
  std::string GetDisplayName() const;

  std::string Name;
  std::string Guid;  // what the InterfaceGuid setting stores
  TIPAddr IPAddr;
  std::array<uint8_t, 8> HWAddr;
  uint8_t Kind;
  int32_t IfIndex;
  bool IsUp;
};
