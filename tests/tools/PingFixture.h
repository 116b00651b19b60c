#pragma once
// A scripted network for ping and trace route: names from a table, one scripted outcome per echo
// (a silent time-out once the script runs out), and a record of every echo sent.
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/IPAddr.h"
#include "tools/PingTrace.h"

struct TSentEcho {
  uint32_t Addr;
  uint8_t Ttl;
  uint32_t TimeOut;
};

class TScriptedPingNetwork : public IPingNetwork {
public:
  std::map<std::string, uint32_t> Names;
  std::map<uint32_t, std::string> HostNames;
  std::vector<TIcmpEchoResult> Script;
  bool IcmpAvailable = true;
  std::chrono::milliseconds EchoDelay{0};
  std::vector<TSentEcho> Sent;
  std::vector<std::string> Resolved, ReverseAsked;
  // Counts the networks freed with their run's thread.
  std::atomic<int>* FreedCount = nullptr;

  ~TScriptedPingNetwork() override {
    if (FreedCount) ++*FreedCount;
  }
  bool ResolveV4(const std::string& Host, uint32_t& Addr) override {
    Resolved.push_back(Host);
    auto It = Names.find(Host);
    if (It == Names.end()) return false;
    Addr = It->second;
    return true;
  }
  bool OpenIcmp() override { return IcmpAvailable; }
  TIcmpEchoResult Echo(uint32_t Addr, uint8_t Ttl, uint32_t TimeOut) override {
    if (EchoDelay.count()) std::this_thread::sleep_for(EchoDelay);
    std::lock_guard G(FMutex);
    Sent.push_back({Addr, Ttl, TimeOut});
    if (Sent.size() <= Script.size()) return Script[Sent.size() - 1];
    TIcmpEchoResult Silent;
    Silent.Status = 11010;
    return Silent;
  }
  std::string AddressName(uint32_t Addr) override {
    ReverseAsked.push_back(IPv4ToStr(Addr));
    auto It = HostNames.find(Addr);
    return It == HostNames.end() ? std::string() : It->second;
  }
  size_t SentCount() {
    std::lock_guard G(FMutex);
    return Sent.size();
  }

private:
  std::mutex FMutex;
};

inline uint32_t V4(const char* Text) { return StrToIPv4(Text); }

inline TIcmpEchoResult Answer(const char* From, uint32_t RTT, uint32_t Status = 0) {
  TIcmpEchoResult R;
  R.Replied = true;
  R.Status = Status;
  R.RTT = RTT;
  R.Address = V4(From);
  return R;
}
