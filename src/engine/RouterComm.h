#pragma once
// The router poller: a thread that asks the monitored router for the byte counters of one of its
// interfaces every poll interval, over SNMP or UPnP, and publishes them as two 32-bit counters that
// the sampling tick reads like an interface's.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/WakeSwitch.h"
#include "engine/CounterReading.h"
#include "engine/RouterInfo.h"
#include "engine/SNMPAuthInfo.h"
#include "engine/SNMPManager.h"
#include "engine/SNMPSend.h"
#include "engine/UPnPDiscovery.h"
#include "engine/WaitableThread.h"

// The max-repetitions of the next GetBulk request, learned by each poll: the position of the wanted
// interface in the table, so that a steady poll is a single request.
extern std::atomic<int32_t> MaxRepetitions;

// Resets the client's request and gives it the version and credentials; fails an assertion for a
// version, level or protocol choice outside the known ones.
void ConfigureSNMPSend(TSNMPSend& Send, const TSNMPAuthInfo& Auth);

struct TRouterCommOptions {
  uint16_t SNMPPort = 161;
  // The manager behind version 0; the system's by default.
  ISNMPManager* Manager = nullptr;
  // The credentials of a pass; a copy of SNMPAuthInfo by default.
  std::function<TSNMPAuthInfo()> AuthInfo;
  // The gateway table of UPnP polls; the process's discovery by default (made on first use).
  std::function<TUPnPGatewayTable&()> Gateways;
  // Stores a gateway's new device key in the settings; by default, on the GUI thread, RouterInfo.UDN
  // and then the saver given to SetRouterSettingsSaver.
  std::function<void(const std::string& UDN)> AdoptUDN;
};

// How all settings are saved after the poller adopted a new device key; GUI thread only.
void SetRouterSettingsSaver(std::function<void()> Saver);

class TRouterComm : public TWaitableThread {
public:
  // The least time from the start of one pass to the start of the next, whatever the interval.
  static constexpr int32_t MinPollGapMs = 10;

  explicit TRouterComm(TRouterCommOptions Options = {});
  ~TRouterComm() override;

  // The description to poll and the poll interval, taken on the GUI thread when settings are applied.
  // Both wake a poller that sleeps while it has nothing to ask.
  void SetRouterInfo(const TRouterInfo& Info, int32_t PollIntervalMs);
  TWakeSwitch Enabled;

  // The last published counters (32-bit, zero-extended); not Valid while the description is
  // unusable, the poller disabled, or after a pass that raised. Any thread.
  TCounterReading Counters() const;
  // The poller thread (and tests): a reading of the router. Wider values keep their low 32 bits;
  // the tick sees a wrap as a counter that went backwards.
  void SetCounters(uint64_t In, uint64_t Out);
  // The friendly name of the gateway that answered the last UPnP poll (poller thread).
  std::string LastFriendlyName;

  // The router's ifDescr values, on the caller's thread; raises what the SNMP layer raises.
  void GetRouterInterfaceNames(uint32_t Address, std::vector<std::string>& Names);
  using TInterfaceLister = std::function<void(uint32_t Address, std::vector<std::string>& Names)>;
  // GetRouterInterfaceNames with the credentials of now, made to outlive the poller: it holds a copy
  // of them, its own client and the manager (the system's lives to the end of the process). A worker
  // left behind by a closed dialog may still be asking when the poller is freed at the exit.
  TInterfaceLister InterfaceLister() const;

  // One pass of the loop (the thread runs them; tests call them directly); false when there was
  // nothing to ask (no usable description, or disabled).
  bool Pass();
  void PollSNMP(const TRouterInfo& Info, const TSNMPAuthInfo& Auth);
  void PollUPnP(TRouterInfo& Info);
  // The client of SNMP polls, kept between them so SNMPv3 keeps its learned engine.
  TSNMPSend& SNMPClient();

protected:
  void Execute() override;

private:
  void ClearCounters();
  TSocketAddress Target(uint32_t Address) const { return {Address, FOptions.SNMPPort}; }
  ISNMPManager& Manager() const { return FOptions.Manager ? *FOptions.Manager : SystemSNMPManager(); }

  TRouterCommOptions FOptions;
  std::mutex FSettingsLock;
  TRouterInfo FRouterInfo;
  int32_t FPollInterval = 1000;
  std::unique_ptr<TSNMPSend> FSNMP;
  // The three values change together: a reading is never half old and half cleared.
  mutable std::mutex FCountersLock;
  TCounterReading FCounters;
};

// The one poller of the process, started on the first call; and its end, at the end of the process.
TRouterComm& RouterPoller();
void FreeRouterPoller();
