#pragma once
// The LAN usage exchange: a UDP broadcaster that announces this computer's name and learns the
// others', a TCP server that answers a request with this computer's usage rows, and a fetcher that
// every minute asks each known peer for its rows and stores them in `peer_usage`.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Socket.h"
#include "common/Thread.h"
#include "engine/LanHosts.h"
#include "engine/LanWire.h"

class TSQLiteDB;
struct TSyncWithHosts;

// What the exchange works with; DefaultLanExchangeConfig() gives the program's own, tests their own.
struct TLanExchangeConfig {
  TSQLiteDB* DB = nullptr;     // the usage database
  uint32_t BindAddress = 0;    // every local address
  uint16_t Port = LanExchangePort;
  // The announcements' own port and the peers' one; they differ only where two copies share one
  // machine (Wine binds a UDP socket to every local address, so two cannot share the port).
  uint16_t UdpPort = LanExchangePort;
  uint16_t PeerUdpPort = LanExchangePort;
  int PassMs = 1000;           // one pass of the broadcaster and the fetcher
  uint32_t TimerPasses = 60;   // announce and fetch on every this many passes
  int ConnectTimeoutMs = 20000;
  // A peer that stays silent this long in the middle of its reply is given up for this round.
  int ReplyTimeoutMs = 30000;
  // The server drops a client that has sent nothing for this long.
  int ClientIdleMs = 5000;
  // A whole exchange, the server's with one client and a fetch from one peer, ends after this
  // long, however the peer drips its bytes: time enough for the largest reply over a slow LAN.
  int ExchangeMs = 120000;
  // How long an import waits for a write of another connection (a statistics import or reset holds
  // the file for seconds) before the reply is kept for the next pass: the GUI thread waits for the
  // usage database's lock meanwhile.
  int ImportWaitMs = 50;
  THostList* Discovered = nullptr;
  TSyncWithHosts* Listed = nullptr;
  std::function<std::string()> ComputerName;           // empty when the system reports none
  std::function<bool()> Enabled;                       // SyncInstances
  std::function<bool()> Ready;                         // FormReady
  std::function<std::vector<uint32_t>()> BroadcastTargets;
  std::function<std::vector<uint32_t>()> LocalAddresses;  // peers at these addresses are this computer
  std::function<std::vector<TLanSubnet>()> LocalSubnets;  // the only peers, besides the listed ones
  std::function<void(const std::string&)> ReportError;    // a thread's last words
};

// The usage database, the process's peer lists and settings, the system's names and addresses,
// and the error box.
TLanExchangeConfig DefaultLanExchangeConfig();
// What the exchange's threads read of the settings (SyncInstances, SyncBroadcastAddress) is a copy
// that this takes: when the exchange starts and whenever the settings are applied, on the GUI
// thread, so that the threads never read the settings while the GUI writes them.
void ApplyLanExchangeSettings();

// Every IPv4 address of every adapter, with its mask.
std::vector<TLanSubnet> DefaultLocalSubnets();
// The applied SyncBroadcastAddress when set; otherwise the directed broadcast address of every IPv4 address of
// every adapter.
std::vector<uint32_t> DefaultBroadcastTargets();

// The broadcaster's and the fetcher's loop: a wait of one pass on the thread's event; the event
// runs SocketEvent, every pass PassEvent, and every TimerPasses-th pass (the first included,
// signalled passes counted too) TimerEvent after them, all only while enabled. An exception shows
// "Sync error at %s: %s" and ends the thread alone.
class TCustomThread : public TThread {
public:
  explicit TCustomThread(const TLanExchangeConfig& Config) : FConfig(Config) {}
  void Terminate() override;
  uint32_t PassCount() const { return FPassCount.load(); }

protected:
  void Execute() override;
  virtual void TimerEvent() = 0;
  virtual void SocketEvent() {}
  virtual void PassEvent() {}
  // True when the event was signalled within Ms.
  virtual bool WaitEvent(int Ms);
  virtual const char* ClassName() const = 0;

  TLanExchangeConfig FConfig;
  TEvent FEvent;

private:
  std::atomic<uint32_t> FPassCount{0};
};

class TBroadcastSender : public TCustomThread {
public:
  // Binds the UDP socket; raises "Socket error: ..." when it cannot.
  explicit TBroadcastSender(const TLanExchangeConfig& Config);
  ~TBroadcastSender() override;
  void SendName();
  void ReceiveNames();

protected:
  void TimerEvent() override { SendName(); }
  void SocketEvent() override { ReceiveNames(); }
  bool WaitEvent(int Ms) override;
  const char* ClassName() const override { return "TBroadcastSender"; }

private:
  TSocket FSocket;
};

// The peer rows written under one hold of the usage database's lock: a few milliseconds' work.
constexpr size_t PeerRowsPerWrite = 256;

class TSyncProcess : public TCustomThread {
public:
  using TCustomThread::TCustomThread;
  ~TSyncProcess() override;
  void FetchAll();
  void FetchFromPeer(const THostEntry& Peer);
  // Writes the rows not yet written (a part while the database was busy, or the whole of the last
  // reply), oldest peer first; a newer reply of a peer replaced its older one, so each is written once.
  void ImportKept();

protected:
  void TimerEvent() override { FetchAll(); }
  void PassEvent() override { ImportKept(); }
  const char* ClassName() const override { return "TSyncProcess"; }

private:
  // Rows not yet written, by the name their peer is known by; the fetcher's thread only.
  struct TKept {
    std::string Name;
    std::vector<TPeerUsageRow> Rows;
    size_t Written = 0;  // the rows before this one are stored
  };
  std::vector<TKept> FKept;
};

// One select loop over the listening socket and at most 62 clients.
class TServerThread : public TThread {
public:
  // Binds and listens; raises "Socket error: ..." when it cannot.
  explicit TServerThread(const TLanExchangeConfig& Config);
  ~TServerThread() override;
  uint16_t Port() const { return FListen.LocalAddress().Port; }
  // Entries of the connection list, the listening socket included.
  size_t ConnectionCount() const { return FConnectionCount.load(); }
  // Turns of the select loop so far: about ten a second while nothing happens.
  uint64_t Passes() const { return FPasses.load(); }

  static constexpr size_t MaxConnections = 63;

protected:
  void Execute() override;

private:
  struct TConnection {
    TSocket Socket;
    uint64_t LastReceive = 0;  // steady milliseconds
    uint64_t Accepted = 0;
    std::string Buffer;
  };
  void Serve(TConnection& C, bool& Done);
  // Whether a new client is one the exchange talks to.
  bool Allowed(const TSocket& Client);

  TLanExchangeConfig FConfig;
  TSocket FListen;
  std::vector<std::unique_ptr<TConnection>> FConnections;  // the clients; the listening socket is apart
  std::atomic<size_t> FConnectionCount{1};
  std::atomic<uint64_t> FPasses{0};
};

// The three threads: started server first, then broadcaster, then fetcher; stopped in reverse.
class TLanExchange {
public:
  explicit TLanExchange(TLanExchangeConfig Config) : FConfig(std::move(Config)) {}
  ~TLanExchange() { Stop(); }
  // Raises at the first step that fails; the threads started before it keep running.
  void Start();
  void Stop();
  TServerThread* Server() { return FServer.get(); }
  TBroadcastSender* Broadcaster() { return FBroadcaster.get(); }
  TSyncProcess* Fetcher() { return FFetcher.get(); }

private:
  TLanExchangeConfig FConfig;
  std::unique_ptr<TServerThread> FServer;
  std::unique_ptr<TBroadcastSender> FBroadcaster;
  std::unique_ptr<TSyncProcess> FFetcher;
};

// Set when the three threads started.
extern std::atomic<bool> SyncRunning;
// Why they did not; shown by the settings window. GUI thread.
extern std::string SyncErrorText;
void SetSyncError(const std::string& Message);

// Starts the process's exchange once (later calls do nothing while it runs); a failure is kept in
// SyncErrorText. GUI thread.
void StartSync();
// Ends the threads before the usage database closes. GUI thread, at the end of the program.
void StopSync();
