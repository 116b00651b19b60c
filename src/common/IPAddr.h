#pragma once
// An IPv4 or IPv6 address tagged by its family. IPv4 bytes are in network order in Bytes[0..3].
#include <array>
#include <cstdint>
#include <cstring>

enum TAddrType : uint8_t { atIPv4, atIPv6 };

struct TIPAddr {
  TAddrType AddrType = atIPv4;
  std::array<uint8_t, 16> Bytes{};

  friend bool operator==(const TIPAddr& A, const TIPAddr& B) {
    return A.AddrType == B.AddrType &&
           std::memcmp(A.Bytes.data(), B.Bytes.data(), A.AddrType == atIPv4 ? 4 : 16) == 0;
  }
};
