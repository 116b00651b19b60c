/*
 * Runs the LAN usage exchange on three threads that each copy one config but share its database
 * and peer lists. The broadcaster sends this computer's name and feeds the names it hears into
 * Discovered; the fetcher takes a copy of that list, asks each peer over TCP and imports the
 * reply; the server answers the same request from other computers. StartSync and StopSync own the
 * process's one exchange. Each thread class ends its thread in its own destructor, so dropping the
 * objects is what stops the work.
 */
#include "engine/LanExchange.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "common/Language.h"
#include "common/Resolver.h"
#include "common/SQLiteDB.h"
#include "engine/AdapterConfig.h"
#include "engine/DiskDB.h"
#include "engine/IPHelper.h"
#include "engine/Settings.h"
#include "engine/SettingsLists.h"
#include "engine/Shared.h"
#include "platform/MessageBox.h"

std::atomic<bool> SyncRunning{false};
std::string SyncErrorText;

namespace {

// The steady clock keeps timeouts right when the system time is changed; the values serve only for
// differences.
uint64_t NowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// The same failure text for every socket the exchange sets up.
template <class F>
void SetUp(F&& Step) {
  try {
    Step();
  } catch (const ESocketError& E) {
    throw ESocketError("Socket error: " + E.Message());
  }
}

void ReportThreadError(const TLanExchangeConfig& Config, const char* ClassName, const std::string& Message) {
  if (Config.ReportError) Config.ReportError(TranslateFormat("Sync error at %s: %s", ClassName, Message));
}

std::unique_ptr<TLanExchange> Exchange;

}  // namespace

std::vector<uint32_t> DefaultBroadcastTargets() {
  // Any value but all ones replaces the per-adapter targets altogether.
  if (SyncBroadcastAddress != 0xFFFFFFFF) return {SyncBroadcastAddress};
  std::vector<uint32_t> Targets;
  const TAdapterConfigList Adapters;
  for (size_t I = 0; I < Adapters.Count(); ++I) {
    const TAdapterConfigItem& A = Adapters[I];
    for (size_t J = 0; J < A.FIPv4AddrList.size() && J < A.FIPv4MaskList.size(); ++J)
      Targets.push_back(A.FIPv4AddrList[J] | ~A.FIPv4MaskList[J]);
  }
  return Targets;
}

TLanExchangeConfig DefaultLanExchangeConfig() {
  TLanExchangeConfig C;
  // The pointer is taken once, so the database must exist before this call and outlive the
  // threads.
  C.DB = DiskDB.get();
  C.Discovered = &DiscoveredHosts;
  C.Listed = &SyncWithHosts;
  C.ComputerName = GetLocalComputerName;
  // Read afresh on every call, so a changed setting takes effect without restarting the threads.
  C.Enabled = [] { return SyncInstances; };
  C.Ready = [] { return FormReady.load(); };
  C.BroadcastTargets = DefaultBroadcastTargets;
  C.LocalAddresses = [] {
    std::vector<TIPAddrRow> Rows;
    SystemIPHelper().ReadIpAddrTable(Rows);
    std::vector<uint32_t> Addresses;
    for (const TIPAddrRow& R : Rows) Addresses.push_back(R.Addr);
    return Addresses;
  };
  C.ReportError = ShowErrorBox;
  return C;
}

// --- the broadcaster's and the fetcher's loop

void TCustomThread::Terminate() {
  // The flag goes up before the event: a thread woken in the other order could miss it and treat
  // the wake-up as a socket event.
  TThread::Terminate();
  FEvent.SetEvent();
}

bool TCustomThread::WaitEvent(int Ms) { return FEvent.WaitFor(Ms) == TEvent::wrSignaled; }

void TCustomThread::Execute() {
  try {
    while (!Terminated()) {
      // The wait comes first, so even the first TimerEvent may come a whole pass after the start.
      // TimerPasses is a divisor below and must not be 0.
      const bool Signalled = WaitEvent(FConfig.PassMs);
      if (Signalled && Terminated()) break;
      if (FConfig.Enabled()) {
        if (Signalled) SocketEvent();
        // A due pass that a datagram ended early still does its timed work. Otherwise two copies
        // started together, each announcing on the other's due pass, would never be heard.
        if (FPassCount % FConfig.TimerPasses == 0) TimerEvent();
      }
      // Counts disabled passes too: with 60 timer passes, enabling at pass 61 brings the next
      // timed work at pass 120.
      ++FPassCount;
    }
  } catch (const Exception& E) {
    ReportThreadError(FConfig, ClassName(), E.Message());
  } catch (const std::exception& E) {
    ReportThreadError(FConfig, ClassName(), E.what());
  }
}

// --- broadcaster

TBroadcastSender::TBroadcastSender(const TLanExchangeConfig& Config) : TCustomThread(Config) {
  SetUp([&] {
    FSocket = TSocket(TSocket::skUdp);
    // Without this option the system refuses to send to a broadcast address.
    FSocket.SetBroadcast(true);
    FSocket.Bind({FConfig.BindAddress, FConfig.UdpPort});
  });
}

// The thread uses FSocket and this class's overrides, so it has to end before either is gone.
TBroadcastSender::~TBroadcastSender() {
  Terminate();
  WaitFor();
}

// Waits on the socket instead of FEvent, in slices of at most 100 ms, so that Terminate is noticed
// soon although nothing here watches the event.
bool TBroadcastSender::WaitEvent(int Ms) {
  const uint64_t End = NowMs() + static_cast<uint64_t>(std::max(Ms, 0));
  // While the exchange is off the names are neither read nor kept waiting.
  while (!Terminated()) {
    const uint64_t Now = NowMs();
    if (Now >= End) return false;
    const int Slice = static_cast<int>(std::min<uint64_t>(End - Now, 100));
    if (!FSocket.WaitReadable(Slice)) continue;
    if (FConfig.Enabled()) return true;
    std::string Datagram;
    TSocketAddress From;
    // Left in the queue, these datagrams would make each WaitReadable return at once and turn the
    // wait into a busy loop.
    try {
      while (FSocket.ReceiveFrom(Datagram, From, 0, 64)) {
      }
    } catch (const ESocketError&) {
    }
  }
  // Reached only on termination, which Execute checks before it would call SocketEvent.
  return true;
}

void TBroadcastSender::SendName() {
  const std::string Name = FConfig.ComputerName();
  // Receivers would list an empty name under the sender's address text.
  if (Name.empty()) return;
  const std::string Datagram = EncodeAnnouncement(Name);
  for (uint32_t Target : FConfig.BroadcastTargets()) {
    try {
      FSocket.SendTo(Datagram, {Target, FConfig.PeerUdpPort});
    } catch (const ESocketError&) {
      // An adapter that went down refuses its broadcast; the others still get theirs.
    }
  }
}

void TBroadcastSender::ReceiveNames() {
  const std::string OwnName = FConfig.ComputerName();
  // Held for the whole drain, as TakeAnnouncement needs. PeersListed takes the listed peers' lock
  // inside it, the same order as in PeersToFetch.
  std::lock_guard<THostList> G(*FConfig.Discovered);
  std::string Datagram;
  TSocketAddress From;
  try {
    // One byte more than a name can fill shows a datagram that does not fit.
    while (FSocket.ReceiveFrom(Datagram, From, 0, 33))
      TakeAnnouncement(*FConfig.Discovered, Datagram, From.Addr, OwnName, PeersListed(*FConfig.Listed));
  } catch (const ESocketError&) {
    // A receive error skips what is waiting; the next announcement comes within a minute.
  }
}

// --- fetcher

TSyncProcess::~TSyncProcess() {
  // Termination is checked between peers, so WaitFor can last as long as the connect or reply in
  // progress.
  Terminate();
  WaitFor();
}

void TSyncProcess::FetchAll() {
  // The loop runs over a copy: no list lock is held during slow network calls, and FetchFromPeer
  // can lock Discovered itself.
  for (const THostEntry& Peer : PeersToFetch(*FConfig.Discovered, *FConfig.Listed)) {
    if (Terminated() || !FConfig.Ready()) break;
    FetchFromPeer(Peer);
  }
}

void TSyncProcess::FetchFromPeer(const THostEntry& Peer) {
  const std::vector<uint32_t> Own = FConfig.LocalAddresses();
  // Catches this computer among the listed peers, which the name check on announcements does not
  // cover.
  if (std::find(Own.begin(), Own.end(), Peer.Address) != Own.end()) return;
  TSocket Socket(TSocket::skTcp);
  try {
    Socket.Connect({Peer.Address, FConfig.Port}, FConfig.ConnectTimeoutMs);
  } catch (const ESocketError&) {
    std::lock_guard<THostList> G(*FConfig.Discovered);
    // The peer is asked again once it announces itself or, when listed, once PeersToFetch copies
    // the list on the next round.
    FConfig.Discovered->RemoveHost(Peer.Name);
    return;
  }
  TSocketMemoryStream Request;
  // UsageRequest is already framed and SendTo adds a length of its own, so the first four bytes
  // are cut off.
  Request.Data = UsageRequest().substr(4);
  Request.SendTo(Socket);
  TSocketMemoryStream Reply;
  if (Reply.ReceiveFrom(Socket, FConfig.ReplyTimeoutMs) && FConfig.Ready()) ImportPeerUsage(*FConfig.DB, Reply.Data);
}

// --- server

TServerThread::TServerThread(const TLanExchangeConfig& Config) : FConfig(Config) {
  SetUp([&] {
    FListen = TSocket(TSocket::skTcp);
    FListen.Bind({FConfig.BindAddress, FConfig.Port});
    FListen.Listen(5);
  });
}

TServerThread::~TServerThread() {
  Terminate();
  WaitFor();
}

// Takes one chunk per call and keeps it in C.Buffer until the request is complete. A connection
// serves one request: Done is set after it, known code or not.
void TServerThread::Serve(TConnection& C, bool& Done) {
  char Chunk[LanChunkSize];
  size_t N = 0;
  C.LastReceive = NowMs();
  try {
    N = C.Socket.Receive(Chunk, sizeof Chunk, 0);
  } catch (const ESocketError&) {
    Done = true;
    return;
  }
  C.Buffer.append(Chunk, N);
  if (MessageComplete(C.Buffer)) {
    int32_t Code = -1;
    if (RequestCode(std::string_view(C.Buffer).substr(4), Code) && Code == RequestUsageRows) {
      const std::string Name = FConfig.ComputerName();
      TSocketMemoryStream Reply;
      // While not ready or disabled, the peer still gets a well-formed reply, with the name and no
      // rows.
      Reply.Data = BuildUsageReply(*FConfig.DB, Name.empty() ? "Unknown Computer" : Name,
                                   FConfig.Ready() && FConfig.Enabled());
      Reply.SendTo(C.Socket);
    }
    Done = true;
  } else {
    // N is 0 when the client closed early; the size limit keeps a false length from growing the
    // buffer.
    Done = N == 0 || C.Buffer.size() > MaxRequestSize;
  }
}

void TServerThread::Execute() {
  try {
    while (!Terminated()) {
      std::vector<const TSocket*> Sockets{&FListen};
      for (const auto& C : FConnections) Sockets.push_back(&C->Socket);
      const std::vector<size_t> Ready = TSocket::WaitReadableAny(Sockets, 100);
      const bool ListenReady = !Ready.empty() && Ready.front() == 0;
      // The listening socket counts as one: with 61 clients 62 < 63 admits another, with 62 no
      // more are accepted until one leaves.
      if (ListenReady && FConnections.size() + 1 < MaxConnections) {
        TSocket Client = FListen.Accept(0);
        if (Client.Valid()) {
          // A client that asks and then stops reading gives up its reply rather than stalling
          // this one thread for everybody.
          Client.SetSendTimeout(FConfig.ClientIdleMs);
          FConnections.push_back(std::make_unique<TConnection>(TConnection{std::move(Client), NowMs(), {}}));
        }
      }
      // Goes backwards so that an erase does not shift clients still to be served: for {0, 2, 4}
      // client 3 comes before client 1. A client accepted just now was appended, so the older
      // indexes still hold.
      for (auto It = Ready.rbegin(); It != Ready.rend(); ++It) {
        if (*It == 0) continue;
        const size_t I = *It - 1;
        bool Done = false;
        Serve(*FConnections[I], Done);
        if (Done) FConnections.erase(FConnections.begin() + static_cast<std::ptrdiff_t>(I));
      }
      // Checked on every pass, so that one busy client cannot keep silent ones in their slots.
      const uint64_t Now = NowMs();
      // Now is read after the serving, so it is not below LastReceive and the unsigned difference
      // cannot wrap.
      std::erase_if(FConnections, [&](const auto& C) { return Now - C->LastReceive > static_cast<uint64_t>(FConfig.ClientIdleMs); });
      FConnectionCount = FConnections.size() + 1;
    }
  } catch (const Exception& E) {
    ReportThreadError(FConfig, "TServerThread", E.Message());
  } catch (const std::exception& E) {
    ReportThreadError(FConfig, "TServerThread", E.what());
  }
}

// --- the three together

void TLanExchange::Start() {
  // The server listens before the first announcement goes out, so a peer that hears the name can
  // connect at once.
  FServer = std::make_unique<TServerThread>(FConfig);
  FServer->Start();
  FBroadcaster = std::make_unique<TBroadcastSender>(FConfig);
  FBroadcaster->Start();
  FFetcher = std::make_unique<TSyncProcess>(FConfig);
  FFetcher->Start();
}

// Each reset waits for its thread. Empty pointers are skipped, so this also works after Start
// failed halfway and when called twice.
void TLanExchange::Stop() {
  FFetcher.reset();
  FBroadcaster.reset();
  FServer.reset();
}

void SetSyncError(const std::string& Message) {
  SyncErrorText = TranslateFormat("%s error: %s", Translate("initialisation"), Message);
  SyncRunning = false;
}

void StartSync() {
  if (Exchange) return;
  // Set before Start, so that after a failure it still owns the threads that did start and
  // StopSync can end them.
  Exchange = std::make_unique<TLanExchange>(DefaultLanExchangeConfig());
  try {
    Exchange->Start();
    SyncRunning = true;
  } catch (const Exception& E) {
    SetSyncError(E.Message());
  }
}

void StopSync() {
  // Returns after all three threads have ended, so none of them uses the database afterwards.
  Exchange.reset();
  SyncRunning = false;
}
