#pragma once
// One representation of an IP address, IPv4 or IPv6, with its order, ranges and text forms, so that
// capture, the connection tables, the address edits, range lists and the network tools agree on byte
// order and on how an address is written. Parsing and printing are our own, so every build agrees.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Exceptions.h"

enum TAddrType : uint8_t { atIPv4 = 0, atIPv6 = 1 };

// An IPv6 address in network byte order.
struct TIn6_addr {
  std::array<uint8_t, 16> Bytes{};

  // Word I (0..7) as a number: the two bytes read in network order.
  uint16_t Word(int I) const { return static_cast<uint16_t>(Bytes[2 * I] << 8 | Bytes[2 * I + 1]); }
  void SetWord(int I, uint16_t Value) {
    Bytes[2 * I] = static_cast<uint8_t>(Value >> 8);
    Bytes[2 * I + 1] = static_cast<uint8_t>(Value);
  }
  // Bytes 0..7 and 8..15, each read little-endian (as an x86 processor loads them).
  uint64_t Lo() const;
  uint64_t Hi() const;
  bool IsZero() const;

  // Hi first, then Lo, unsigned: after ByteSwap128 this is the order of the 128-bit numbers.
  friend bool operator==(const TIn6_addr& A, const TIn6_addr& B) { return A.Bytes == B.Bytes; }
  friend bool operator<(const TIn6_addr& A, const TIn6_addr& B);
  friend bool operator>(const TIn6_addr& A, const TIn6_addr& B) { return B < A; }
  friend bool operator<=(const TIn6_addr& A, const TIn6_addr& B) { return !(B < A); }
  friend bool operator>=(const TIn6_addr& A, const TIn6_addr& B) { return !(A < B); }
};

// A hardware (MAC) address.
struct THWAddr {
  using THWBytes = std::array<uint8_t, 6>;
  THWBytes FValue{};
  friend bool operator==(const THWAddr&, const THWAddr&) = default;
};
inline constexpr THWAddr HWAddrZero{};
inline constexpr THWAddr HWAddrBroadcast{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

// IPv4 values are in network order: the first octet is the lowest byte.
struct TIPAddr {
  TAddrType Ver = atIPv4;
  union {
    uint32_t V4Addr;  // shares its storage with the first four bytes of V6Addr
    TIn6_addr V6Addr;
  };

  TIPAddr() : V6Addr{} {}
  explicit TIPAddr(uint32_t V4) : V6Addr{} { V4Addr = V4; }
  explicit TIPAddr(const TIn6_addr& V6) : Ver(atIPv6), V6Addr(V6) {}

  void Clear() { *this = TIPAddr(); }
  bool IsEmpty() const;
  bool IsLoopback() const;
  bool IsBroadcast() const;  // IPv4 with a last octet of 255
  std::string ToString() const;
  // One ICMP echo; raises only the assertion on a bad Ver. An empty (unresolved) address must not
  // be echoed: some stacks answer 0.0.0.0 from the loopback address.
  bool SendEcho(uint32_t Timeout, uint32_t& RTT) const;
  bool InRange(const TIPAddr& Lo, const TIPAddr& Hi) const;

  // Each fails an assertion when Ver is neither family. Every IPv6 address is above every IPv4.
  friend bool operator==(const TIPAddr& A, const TIPAddr& B);
  friend bool operator<(const TIPAddr& A, const TIPAddr& B);
  friend bool operator>(const TIPAddr& A, const TIPAddr& B) { return B < A; }
};

// The inclusive range FLo..FHi; both ends have the same family.
struct TIPAddrPair {
  TIPAddr FLo, FHi;

  TIPAddrPair() = default;
  TIPAddrPair(uint32_t Lo, uint32_t Hi) : FLo(Lo), FHi(Hi) {}
  TIPAddrPair(const TIn6_addr& Lo, const TIn6_addr& Hi) : FLo(Lo), FHi(Hi) {}
  TIPAddrPair(const TIPAddr& Lo, const TIPAddr& Hi) : FLo(Lo), FHi(Hi) {}
  // Fails an assertion when the ends differ in family.
  bool IsValid() const;
};

using TIPAddrList = std::vector<TIPAddr>;
using TIPAddrPairList = std::vector<TIPAddrPair>;

// The start of a captured Ethernet frame, laid out as on the wire.
struct TEthernetHeader {
  THWAddr Destination;
  THWAddr Source;
  std::array<uint8_t, 2> EtherType;  // offset 12, network order
  std::array<uint8_t, 2> TagControl;  // offset 14 in a tagged frame, network order

  bool IsVlanTagged() const { return (EtherType[0] << 8 | EtherType[1]) == 0x8100; }
  uint16_t VlanId() const { return static_cast<uint16_t>((TagControl[0] << 8 | TagControl[1]) & 0xFFF); }
};
static_assert(sizeof(TEthernetHeader) == 16);

uint16_t ByteSwap16(uint16_t V);
uint32_t ByteSwap32(uint32_t V);
uint64_t ByteSwap64(uint64_t V);
TIn6_addr ByteSwap128(const TIn6_addr& V);

std::string IPv4ToStr(uint32_t V4);
// Reads text the way inet_addr does ("1.2.3" is 1.2.0.3, octal and hex parts); 0xFFFFFFFF when
// it rejects the text.
uint32_t StrToIPv4(std::string_view Text);
// Also refuses 0.0.0.0 and 255.255.255.255.
bool TryStrToIPv4(std::string_view Text, uint32_t& V4);

bool TryStrToIn6Addr(std::string_view Text, TIn6_addr& V6);
TIn6_addr StrToIn6Addr(std::string_view Text);  // all zero when not accepted
bool IsValidIPv6Str(std::string_view Text);
// Style 0 compresses the longest zero run (a single zero word too) to "::", style 1 writes every
// word in short hexadecimal, any other style every word in four digits.
std::string In6AddrToStr(const TIn6_addr& V6, int Style = 0);

// Text with ":" is IPv6 (the zero address when unreadable), text with "." IPv4
// (255.255.255.255 when unreadable); raises EConvertError for anything else.
TIPAddr StrToIPAddr(std::string_view Text);
int CompareIPAddr(const TIPAddr& A, const TIPAddr& B);

template <>
struct std::hash<TIPAddr> {
  size_t operator()(const TIPAddr& A) const noexcept;
};
