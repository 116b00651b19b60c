#pragma once
// IPv4 sockets over the system's socket library (Winsock on Windows, BSD sockets on the host): just
// what the HTTP client, the gateway search, the LAN exchange and their test peers need. Every call that waits takes a
// time-out in milliseconds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Exceptions.h"

class ESocketError : public Exception {
public:
  using Exception::Exception;
};

// An IPv4 address in network byte order and a port in host order.
struct TSocketAddress {
  uint32_t Addr = 0;
  uint16_t Port = 0;
  friend bool operator==(const TSocketAddress&, const TSocketAddress&) = default;
};

// 127.0.0.1 in network byte order.
uint32_t LoopbackAddress();

// Owns one socket; moves, never copies. Failures raise ESocketError with the system's code.
class TSocket {
public:
  enum TKind { skUdp, skTcp };
  TSocket() = default;
  explicit TSocket(TKind Kind);
  ~TSocket();
  TSocket(TSocket&& Other) noexcept;
  TSocket& operator=(TSocket&& Other) noexcept;
  TSocket(const TSocket&) = delete;
  TSocket& operator=(const TSocket&) = delete;

  bool Valid() const noexcept;
  void Close() noexcept;
  // Ends the connection both ways; may be called from another thread than the one using the
  // socket, whose waits, sends and receives then end at once.
  void Shutdown() noexcept;

  void Bind(const TSocketAddress& Local);
  TSocketAddress LocalAddress() const;
  // The other end of a connected socket.
  TSocketAddress RemoteAddress() const;
  // Outgoing multicast leaves through the interface of this local address.
  void SetMulticastInterface(uint32_t Addr);
  // UDP: datagrams may go to broadcast addresses.
  void SetBroadcast(bool On);

  // TCP.
  void Connect(const TSocketAddress& Remote, int TimeoutMs);
  void Listen(int Backlog = 8);
  // An invalid socket when nobody connected within the time-out.
  TSocket Accept(int TimeoutMs);
  // A send that cannot go on for this long raises, so that a peer which stops reading cannot hold
  // the sender for ever.
  void SetSendTimeout(int TimeoutMs);
  void SendAll(const void* Data, size_t Size);
  void SendAll(const std::string& Text) { SendAll(Text.data(), Text.size()); }
  // At most Size bytes; 0 when the peer closed. Raises on a time-out.
  size_t Receive(void* Data, size_t Size, int TimeoutMs);

  // UDP.
  void SendTo(const std::string& Datagram, const TSocketAddress& Remote);
  // One datagram, cut to Size; false when none came within the time-out.
  bool ReceiveFrom(std::string& Datagram, TSocketAddress& From, int TimeoutMs, size_t Size = 65536);

  // Whether data (or a connection, or the peer's close) waits within the time-out.
  bool WaitReadable(int TimeoutMs) const;
  // One wait over several sockets (at most 63): the indexes of those readable within the time-out,
  // in order; empty on a time-out.
  static std::vector<size_t> WaitReadableAny(const std::vector<const TSocket*>& Sockets, int TimeoutMs);

private:
  explicit TSocket(intptr_t Handle) : FHandle(Handle) {}
  static void CloseHandle(intptr_t Handle) noexcept;
  intptr_t FHandle = -1;  // -1 is also Winsock's invalid socket
};
