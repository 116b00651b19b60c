#pragma once
// What the connection monitor asks of the network: IPv4 names resolved and a batch of echoes sent
// together. The system's answers by default; tests install scripted ones.
#include <cstdint>
#include <string>
#include <vector>

// The outcome of one echo: Status 0 and the round-trip time in milliseconds for an answer, else the
// ICMP status code.
struct TEchoReply {
  uint32_t Status = 0;
  uint32_t RoundTripTime = 0;
};

class IConnMonNetwork {
public:
  virtual ~IConnMonNetwork() = default;
  // The first IPv4 address (network order) of Host; false when it has none.
  virtual bool ResolveV4(const std::string& Host, uint32_t& Addr) = 0;
  // One echo to each address, all in flight at once, so a batch costs about one TimeOutMs; one
  // reply per address, in the same order.
  virtual std::vector<TEchoReply> EchoAll(const std::vector<uint32_t>& Addrs, uint32_t TimeOutMs) = 0;
};

// The process's network for the monitor: the system's unless a test installed another.
IConnMonNetwork& ConnMonNetwork();
// Installs Override (not owned); nullptr restores the system's.
void SetConnMonNetwork(IConnMonNetwork* Override);
