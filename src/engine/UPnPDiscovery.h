#pragma once
// The search for Internet gateway devices by SSDP: a thread that asks every minute on each local IPv4
// address, reads the answers once a second, and keeps each gateway's WAN counter services for 300
// seconds after its last answer.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/Socket.h"
#include "engine/UPnPServices.h"
#include "engine/WaitableThread.h"

// The gateways by USN. Readers and the discovery thread hold Lock() while they use it, never across
// a call to a device (the GUI thread takes it too); the router poller's own settings lock is only
// ever taken inside this one.
class TUPnPGatewayTable {
public:
  std::recursive_mutex& Lock() { return FLock; }
  std::map<std::string, std::unique_ptr<TUPnPServiceList>> Lists;

private:
  std::recursive_mutex FLock;
};

struct TUPnPDiscoveryOptions {
  // Where the search goes: the SSDP group, or a single peer in the tests.
  TSocketAddress SearchTarget{0xFAFFFFEF, 1900};  // 239.255.255.250 in network order
  // The local IPv4 addresses to search from (network order); the adapters' own by default.
  std::function<std::vector<uint32_t>()> LocalAddresses;
  // Called (table lock held) when a gateway answers for the first time; posts the main window's
  // "routers changed" message by default.
  std::function<void()> NewGateway;
  // Shows the error that ended discovery; an error box by default.
  std::function<void(const std::string&)> ShowError;
};

class TUPnPDiscovery : public TWaitableThread {
public:
  explicit TUPnPDiscovery(TUPnPDiscoveryOptions Options = {});
  ~TUPnPDiscovery() override;

  TUPnPGatewayTable Gateways;

  // One pass of the loop, run once a second by the thread: every 60th pass (the first included)
  // opens the sockets anew, searches and drops expired gateways; every pass reads the answers.
  void Pass();
  // Reads the answers waiting on every socket.
  void ReadResponses();
  size_t SocketCount() const { return FSockets.size(); }

protected:
  void Execute() override;

private:
  void Search();
  void ReadResponse(const std::string& Datagram, uint32_t From);
  TUPnPDiscoveryOptions FOptions;
  std::vector<TSocket> FSockets;
  int32_t FPassCount = 0;
};

// The search datagram, six CR LF lines.
std::string SSDPSearchRequest();

// The one discovery of the process, started on the first call (from any thread).
TUPnPDiscovery& GetUPnPDiscovery();
// Stops and frees it when it was made; at the end of the process.
void FreeUPnPDiscovery();
