#pragma once
// The keys of the connection tables: a TCP connection by both of its ends, a UDP endpoint by its
// local end. Ports stay in network byte order, as the wire and the system's connection tables give
// them, so capture and netstat build equal keys without converting. Equality and the hash look only
// at the bytes that make up the fields, so an IPv4 address with stale bytes in its IPv6 part still
// finds its entry.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "common/IPAddr.h"

struct TTcpConnectionKey {
  TIPAddr LocalAddr;
  uint16_t LocalPort = 0;  // network byte order
  TIPAddr RemoteAddr;
  uint16_t RemotePort = 0;  // network byte order

  TTcpConnectionKey() = default;
  TTcpConnectionKey(const TIPAddr& LocalAddr, uint16_t LocalPort, const TIPAddr& RemoteAddr, uint16_t RemotePort)
      : LocalAddr(LocalAddr), LocalPort(LocalPort), RemoteAddr(RemoteAddr), RemotePort(RemotePort) {}

  friend bool operator==(const TTcpConnectionKey& A, const TTcpConnectionKey& B) {
    return A.LocalPort == B.LocalPort && A.RemotePort == B.RemotePort && A.LocalAddr == B.LocalAddr &&
           A.RemoteAddr == B.RemoteAddr;
  }
};

struct TUdpConnectionKey {
  TIPAddr LocalAddr;
  uint16_t LocalPort = 0;  // network byte order

  TUdpConnectionKey() = default;
  TUdpConnectionKey(const TIPAddr& LocalAddr, uint16_t LocalPort) : LocalAddr(LocalAddr), LocalPort(LocalPort) {}

  friend bool operator==(const TUdpConnectionKey& A, const TUdpConnectionKey& B) {
    return A.LocalPort == B.LocalPort && A.LocalAddr == B.LocalAddr;
  }
};

template <>
struct std::hash<TTcpConnectionKey> {
  size_t operator()(const TTcpConnectionKey& K) const noexcept;
};

template <>
struct std::hash<TUdpConnectionKey> {
  size_t operator()(const TUdpConnectionKey& K) const noexcept;
};
