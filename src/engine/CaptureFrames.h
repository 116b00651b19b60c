#pragma once
// Decoding the start of a captured Ethernet frame: the IP addresses, the transport protocol and the
// ports. Only the first bytes of a frame are captured, so every header is read only when it is
// there whole, and decoding stops at the first one that is cut off.
#include <cstdint>

#include "common/IPAddr.h"

enum : uint8_t {
  fiIPHeader = 1,  // Protocol, Source and Destination were decoded
  fiPorts = 2,     // SourcePort and DestinationPort were decoded
};

inline constexpr uint8_t IPProtoTCP = 6, IPProtoUDP = 17;
// The most bytes the decoder reads: an Ethernet header with a VLAN tag, an IPv6 header and the two
// ports (an untagged IPv4 frame needs only 38).
inline constexpr uint32_t FrameHeadersLength = 18 + 40 + 4;

struct TFrameInfo {
  uint8_t Flags = 0;
  uint8_t Protocol = 0;  // the IPv4 protocol or the IPv6 next-header field
  TIPAddr Source, Destination;
  uint16_t SourcePort = 0, DestinationPort = 0;  // host byte order
};

// Frame holds CapturedLength bytes. Extension headers of IPv6 are not followed.
TFrameInfo ParseFrame(const uint8_t* Frame, uint32_t CapturedLength);
