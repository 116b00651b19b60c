#pragma once
// The LAN exchange's peers: names (compared in any letter case, kept sorted, no duplicates) with their
// IPv4 addresses, under a lock of their own.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct TSyncWithHosts;

struct THostEntry {
  std::string Name;
  uint32_t Address = 0;  // network byte order
};

class THostList {
public:
  void Lock() { FLock.lock(); }
  void Unlock() { FLock.unlock(); }
  // For std::lock_guard.
  void lock() { Lock(); }
  void unlock() { Unlock(); }

  // Adds Name, or the dotted address text when Name is empty, with Address; a name already there
  // keeps its address.
  void AddHost(uint32_t Address, const std::string& Name);
  void RemoveHost(const std::string& Name);
  // -1 when the name is not there.
  int IndexOf(const std::string& Name) const;
  size_t Count() const { return FItems.size(); }
  const std::string& Name(size_t Index) const { return FItems.at(Index).Name; }
  uint32_t GetAddress(size_t Index) const { return FItems.at(Index).Address; }
  const std::vector<THostEntry>& Entries() const { return FItems; }
  void Clear() {
    FItems.clear();
    FKeys.clear();
  }

private:
  size_t LowerBound(const std::u16string& Key) const;
  std::mutex FLock;
  std::vector<THostEntry> FItems;
  std::vector<std::u16string> FKeys;  // upper-cased names, FKeys[i] belongs to FItems[i]
};

// The peers to ask: learned from announcements, or the listed ones whenever there are any.
extern THostList DiscoveredHosts;

// The most peers announcements can teach; a LAN of more desktops lists its peers.
constexpr size_t MaxDiscoveredHosts = 256;

// One announcement datagram from FromAddress, with Discovered's lock held: a datagram of more than
// 32 bytes and any datagram while peers are listed are ignored; a name heard from a new address
// loses the old one; this computer's own name (exact comparison) is not added, nor a new name once
// MaxDiscoveredHosts are known (one sender inventing names could otherwise grow the list for ever).
void TakeAnnouncement(THostList& Discovered, std::string_view Datagram, uint32_t FromAddress,
                      const std::string& OwnName, bool PeersListed);

// One IPv4 address of a local adapter with its mask (network byte order).
struct TLanSubnet {
  uint32_t Addr = 0, Mask = 0;
};

// Whether the exchange talks to Address at all: it lies on the subnet of a local adapter, or it is
// listed. Anybody else who reaches the port could read this computer's rows or plant rows of its own.
bool PeerAllowed(uint32_t Address, const std::vector<TLanSubnet>& Subnets, TSyncWithHosts& Listed);

// With Discovered's lock taken before the listed peers' lock: when peers are listed, Discovered
// becomes a copy of them. Returns a copy of Discovered, without the peers that left the local subnets.
std::vector<THostEntry> PeersToFetch(THostList& Discovered, TSyncWithHosts& Listed,
                                     const std::vector<TLanSubnet>& Subnets);
// Names of one computer compare in any letter case, as the system compares them.
bool SameComputerName(const std::string& A, const std::string& B);
// Whether any peer is listed (under the list's lock).
bool PeersListed(TSyncWithHosts& Listed);
