#include "engine/CaptureFrames.h"

#include <cstring>

namespace {
constexpr uint16_t EtherTypeVlan = 0x8100, EtherTypeIPv4 = 0x0800, EtherTypeIPv6 = 0x86DD;
constexpr uint32_t EthernetLength = 14, VlanLength = 18, IPv4Length = 20, IPv6Length = 40, PortsLength = 4;
static_assert(VlanLength + IPv6Length + PortsLength == FrameHeadersLength);

// High byte first: the bytes 08 00 give 0x0800.
uint16_t Word(const uint8_t* P) { return static_cast<uint16_t>(P[0] << 8 | P[1]); }

TIPAddr V4At(const uint8_t* P) {
  uint32_t V;
  std::memcpy(&V, P, 4);  // stays in network order, as TIPAddr keeps it
  return TIPAddr(V);
}

TIPAddr V6At(const uint8_t* P) {
  TIn6_addr V;
  std::memcpy(V.Bytes.data(), P, 16);
  return TIPAddr(V);
}
}  // namespace

TFrameInfo ParseFrame(const uint8_t* Frame, uint32_t CapturedLength) {
  TFrameInfo Info;
  if (CapturedLength < EthernetLength) return Info;
  uint32_t Offset = EthernetLength;
  uint16_t EtherType = Word(Frame + 12);
  // One tag is handled: it moves the type to byte 16 and the IP header to byte 18.
  if (EtherType == EtherTypeVlan) {
    if (CapturedLength < VlanLength) return Info;
    EtherType = Word(Frame + 16);
    Offset = VlanLength;
  }
  const uint8_t* IP = Frame + Offset;
  uint32_t Transport;
  bool HasPorts = true;
  if (EtherType == EtherTypeIPv4) {
    if (CapturedLength - Offset < IPv4Length) return Info;
    Info.Protocol = IP[9];
    Info.Source = V4At(IP + 12);
    Info.Destination = V4At(IP + 16);
    // The low four bits count 32-bit words: a first byte of 0x45 gives 5 * 4 = 20, so in an
    // untagged frame Transport is 34.
    Transport = Offset + (IP[0] & 15u) * 4;
    // A header shorter than its fixed part, or a fragment after the first, has no ports where
    // they would be read: those bytes are the header itself or payload.
    HasPorts = (IP[0] & 15u) * 4 >= IPv4Length && (Word(IP + 6) & 0x1FFF) == 0;
  } else if (EtherType == EtherTypeIPv6) {
    if (CapturedLength - Offset < IPv6Length) return Info;
    Info.Protocol = IP[6];
    Info.Source = V6At(IP + 8);
    Info.Destination = V6At(IP + 24);
    Transport = Offset + IPv6Length;
  } else {
    return Info;
  }
  Info.Flags |= fiIPHeader;
  // The first length test keeps the unsigned subtraction after it from wrapping.
  if (HasPorts && (Info.Protocol == IPProtoTCP || Info.Protocol == IPProtoUDP) && CapturedLength >= Transport &&
      CapturedLength - Transport >= PortsLength) {
    Info.SourcePort = Word(Frame + Transport);
    Info.DestinationPort = Word(Frame + Transport + 2);
    Info.Flags |= fiPorts;
  }
  return Info;
}
