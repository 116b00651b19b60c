#pragma once
// Ethernet frames built byte by byte, as the capture driver hands them over.
#include <cstdint>
#include <vector>

#include "common/IPAddr.h"

struct TFrameSpec {
  TIPAddr Source, Destination;
  uint8_t Protocol = 6;
  uint16_t SourcePort = 0, DestinationPort = 0;  // host order
  bool Vlan = false;
  uint8_t IPv4HeaderWords = 5;
  uint16_t EtherType = 0;  // 0: from the address family
};

// The whole frame up to and including the two ports.
inline std::vector<uint8_t> BuildFrame(const TFrameSpec& F) {
  std::vector<uint8_t> B(12, 0xAA);  // hardware addresses
  auto Put16 = [&](uint16_t V) {
    B.push_back(static_cast<uint8_t>(V >> 8));
    B.push_back(static_cast<uint8_t>(V));
  };
  if (F.Vlan) Put16(0x8100), Put16(0x0005);
  const bool V6 = F.Source.Ver == atIPv6;
  Put16(F.EtherType ? F.EtherType : V6 ? 0x86DD : 0x0800);
  if (V6) {
    for (uint8_t V : {0x60, 0, 0, 0, 0, 0, int(F.Protocol), 64}) B.push_back(static_cast<uint8_t>(V));
    B.insert(B.end(), F.Source.V6Addr.Bytes.begin(), F.Source.V6Addr.Bytes.end());
    B.insert(B.end(), F.Destination.V6Addr.Bytes.begin(), F.Destination.V6Addr.Bytes.end());
  } else {
    const size_t Start = B.size();
    B.resize(Start + F.IPv4HeaderWords * 4u, 0);
    B[Start] = static_cast<uint8_t>(0x40 | F.IPv4HeaderWords);
    B[Start + 9] = F.Protocol;
    for (int I = 0; I < 4; ++I) {
      B[Start + 12 + I] = static_cast<uint8_t>(F.Source.V4Addr >> (8 * I));
      B[Start + 16 + I] = static_cast<uint8_t>(F.Destination.V4Addr >> (8 * I));
    }
  }
  Put16(F.SourcePort);
  Put16(F.DestinationPort);
  return B;
}

// The first Length bytes of a frame, padded with zeros when the frame is shorter (a longer payload).
inline std::vector<uint8_t> Captured(std::vector<uint8_t> Frame, size_t Length) {
  Frame.resize(Length, 0);
  return Frame;
}
