/*
 * Builds Ethernet frames from a spec, cuts them to a captured length and checks which fields
 * ParseFrame still reports. A case goes through BuildFrame, then Captured, then TestFrame, which
 * compares the flags first and then the fields those flags vouch for. A second group overwrites
 * one byte of a good frame, so that the IPv4 header stays readable but no longer leads to the
 * ports.
 */
#include <gtest/gtest.h>

#include "CaptureFrameBuilder.h"
#include "engine/CaptureFrames.h"

namespace {
TIPAddr V4(const char* Text) { return TIPAddr(StrToIPv4(Text)); }
TIPAddr V6(const char* Text) { return TIPAddr(StrToIn6Addr(Text)); }

struct TParseCase {
  const char* Name;
  TFrameSpec Spec;
  size_t Length;  // captured bytes
  uint8_t Flags;
};

// The decoded fields of one captured frame against what it was built from.
void TestFrame(const TParseCase& C, const std::vector<uint8_t>& Bytes) {
  const TFrameInfo I = ParseFrame(Bytes.data(), static_cast<uint32_t>(Bytes.size()));
  EXPECT_EQ(I.Flags, C.Flags);
  if (I.Flags & fiIPHeader) {
    EXPECT_EQ(I.Protocol, C.Spec.Protocol);
    EXPECT_EQ(I.Source, C.Spec.Source);
    EXPECT_EQ(I.Destination, C.Spec.Destination);
  }
  if (I.Flags & fiPorts) {
    EXPECT_EQ(I.SourcePort, C.Spec.SourcePort);
    EXPECT_EQ(I.DestinationPort, C.Spec.DestinationPort);
  } else {
    // Ports that were not decoded must read as zero, not as bytes of a partly captured header.
    EXPECT_EQ(I.SourcePort, 0);
    EXPECT_EQ(I.DestinationPort, 0);
  }
}
}  // namespace

TEST(ParseFrame, DecodesWhatTheCapturedBytesHoldWhole) {
  const TIPAddr A = V4("192.168.1.2"), B = V4("203.0.113.5");
  const TIPAddr A6 = V6("2001:db8::2"), B6 = V6("2001:db8::99");
  // The lengths follow from the headers: 14 bytes of Ethernet and 20 of IPv4 end at 34, and 4
  // bytes of ports at 38, so 37 yields the addresses only. A VLAN tag moves everything by 4: an
  // IPv6 header then ends at 18 + 40 = 58, so 54 bytes give no flag.
  const TParseCase Cases[] = {
      {"Ethernet header only", {A, B, 6, 1000, 80}, 14, 0},
      {"IPv4 cut after one byte", {A, B, 6, 1000, 80}, 15, 0},
      {"IPv4 header whole, ports cut", {A, B, 6, 1000, 80}, 37, fiIPHeader},
      {"IPv4 TCP", {A, B, 6, 1000, 80}, 54, fiIPHeader | fiPorts},
      {"IPv4 UDP at exactly its ports", {A, B, 17, 1000, 53}, 38, fiIPHeader | fiPorts},
      {"IPv4 ICMP has no ports", {A, B, 1}, 54, fiIPHeader},
      {"IPv4 with options", {A, B, 6, 1000, 80, false, 6}, 54, fiIPHeader | fiPorts},
      {"VLAN IPv4 TCP", {A, B, 6, 1000, 80, true}, 54, fiIPHeader | fiPorts},
      {"VLAN tag cut", {A, B, 6, 1000, 80, true}, 17, 0},
      {"IPv6 at 54 bytes ends with its header", {A6, B6, 17, 1000, 53}, 54, fiIPHeader},
      {"IPv6 with its ports", {A6, B6, 6, 1000, 443}, 58, fiIPHeader | fiPorts},
      {"VLAN IPv6 at 54 bytes", {A6, B6, 6, 1000, 443, true}, 54, 0},
      {"ARP", {A, B, 6, 1000, 80, false, 5, 0x0806}, 54, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const auto Bytes = Captured(BuildFrame(C.Spec), C.Length);
    TestFrame(C, Bytes);
  }
  // IPv4 headers whose ports cannot be where the header length points: the addresses still count.
  const TParseCase TCP{"", {A, B, 6, 1000, 80}, 54, fiIPHeader};
  // Offset 14 holds the IP version and header length: 0x44 claims 4 words, 16 bytes, where IPv4
  // needs 20. Offset 21 is the low byte of the fragment offset; a later fragment carries payload
  // where the ports would be.
  const std::pair<const char*, std::pair<size_t, uint8_t>> Patches[] = {
      {"header length below the fixed part", {14, 0x44}},
      {"a later fragment", {21, 0xB9}},  // fragment offset 185
  };
  for (const auto& [Name, Patch] : Patches) {
    SCOPED_TRACE(Name);
    auto Bytes = Captured(BuildFrame(TCP.Spec), TCP.Length);
    Bytes[Patch.first] = Patch.second;
    TestFrame(TCP, Bytes);
  }
}

