#include "engine/LanExchange.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <new>
#include <span>
#include <thread>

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

// Runs Read over a connection of the calling thread's own to the usage file: years of rows take far
// longer than a frame, and the GUI thread takes the shared connection's lock every second. False when
// the file cannot be read apart (an in-memory database) or the read failed.
template <class F>
bool ReadApart(TSQLiteDB& DB, F&& Read) {
  const std::string File = DB.FileName();
  if (!TUsageReader::Reaches(File)) return false;
  try {
    TUsageReader Reader(File);
    Reader.Open();
    Read(Reader);
    return true;
  } catch (const Exception&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::atomic<bool> AppliedSyncOn{false};
std::atomic<uint32_t> AppliedBroadcastAddress{0xFFFFFFFF};

}  // namespace

void ApplyLanExchangeSettings() {
  AppliedSyncOn = SyncInstances;
  AppliedBroadcastAddress = SyncBroadcastAddress;
}

std::vector<TLanSubnet> DefaultLocalSubnets() {
  std::vector<TLanSubnet> Subnets;
  const TAdapterConfigList Adapters;
  for (size_t I = 0; I < Adapters.Count(); ++I) {
    const TAdapterConfigItem& A = Adapters[I];
    for (size_t J = 0; J < A.FIPv4AddrList.size() && J < A.FIPv4MaskList.size(); ++J)
      Subnets.push_back({A.FIPv4AddrList[J], A.FIPv4MaskList[J]});
  }
  return Subnets;
}

TLanExchangeConfig DefaultLanExchangeConfig() {
  TLanExchangeConfig C;
  C.DB = DiskDB.get();
  C.Discovered = &DiscoveredHosts;
  C.Listed = &SyncWithHosts;
  C.ComputerName = GetLocalComputerName;
  C.Enabled = [] { return AppliedSyncOn.load(); };
  C.Ready = [] { return FormReady.load(); };
  C.BroadcastTargets = DefaultBroadcastTargets;
  C.LocalAddresses = [] {
    std::vector<TIPAddrRow> Rows;
    SystemIPHelper().ReadIpAddrTable(Rows);
    std::vector<uint32_t> Addresses;
    for (const TIPAddrRow& R : Rows) Addresses.push_back(R.Addr);
    return Addresses;
  };
  C.LocalSubnets = DefaultLocalSubnets;
  C.ReportError = ShowErrorBox;
  return C;
}

std::vector<uint32_t> DefaultBroadcastTargets() {
  const uint32_t Broadcast = AppliedBroadcastAddress;
  if (Broadcast != 0xFFFFFFFF) return {Broadcast};
  std::vector<uint32_t> Targets;
  for (const TLanSubnet& S : DefaultLocalSubnets()) Targets.push_back(S.Addr | ~S.Mask);
  return Targets;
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
      const bool Signalled = WaitEvent(FConfig.PassMs);
      if (Signalled && Terminated()) break;
      if (FConfig.Enabled()) {
        if (Signalled) SocketEvent();
        PassEvent();
        // A due pass that a datagram ended early still does its timed work. Otherwise two copies
        // started together, each announcing on the other's due pass, would never be heard.
        if (FPassCount % FConfig.TimerPasses == 0) TimerEvent();
      }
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

bool TBroadcastSender::WaitEvent(int Ms) {
  const uint64_t End = SteadyMs() + static_cast<uint64_t>(std::max(Ms, 0));
  // While the exchange is off the names are neither read nor kept waiting.
  while (!Terminated()) {
    const uint64_t Now = SteadyMs();
    if (Now >= End) return false;
    const int Slice = static_cast<int>(std::min<uint64_t>(End - Now, 100));
    if (!FSocket.WaitReadable(Slice)) continue;
    if (FConfig.Enabled()) return true;
    std::string Datagram;
    TSocketAddress From;
    try {
      while (FSocket.ReceiveFrom(Datagram, From, 0, 64)) {
      }
    } catch (const ESocketError&) {
    }
  }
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
  const std::vector<TLanSubnet> Subnets = FConfig.LocalSubnets();
  std::lock_guard<THostList> G(*FConfig.Discovered);
  std::string Datagram;
  TSocketAddress From;
  try {
    // One byte more than a name can fill shows a datagram that does not fit.
    while (FSocket.ReceiveFrom(Datagram, From, 0, 33))
      if (PeerAllowed(From.Addr, Subnets, *FConfig.Listed))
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
  for (const THostEntry& Peer : PeersToFetch(*FConfig.Discovered, *FConfig.Listed, FConfig.LocalSubnets())) {
    if (Terminated() || !FConfig.Ready()) break;
    FetchFromPeer(Peer);
  }
}

void TSyncProcess::FetchFromPeer(const THostEntry& Peer) {
  const std::vector<uint32_t> Own = FConfig.LocalAddresses();
  if (std::find(Own.begin(), Own.end(), Peer.Address) != Own.end()) return;
  // This computer's own rows are never a peer's.
  if (SameComputerName(Peer.Name, FConfig.ComputerName())) return;
  const uint64_t Start = SteadyMs();
  TSocket Socket(TSocket::skTcp);
  try {
    Socket.Connect({Peer.Address, FConfig.Port}, std::min(FConfig.ConnectTimeoutMs, FConfig.ExchangeMs));
  } catch (const ESocketError&) {
    std::lock_guard<THostList> G(*FConfig.Discovered);
    FConfig.Discovered->RemoveHost(Peer.Name);
    return;
  }
  const auto Left = [&] { return static_cast<int>(std::max<int64_t>(0, FConfig.ExchangeMs - static_cast<int64_t>(SteadyMs() - Start))); };
  TSocketMemoryStream Request;
  Request.Data = UsageRequest().substr(4);
  Request.SendTo(Socket, FConfig.ReplyTimeoutMs, Left());
  TSocketMemoryStream Reply;
  if (!Reply.ReceiveFrom(Socket, FConfig.ReplyTimeoutMs, Left())) return;
  std::vector<TPeerUsageRow> Rows;
  try {
    Rows = DecodeUsageReply(Reply.Data);
  } catch (const Exception&) {
    return;  // a malformed reply changes nothing
  } catch (const std::bad_alloc&) {
    return;
  }
  Reply.Data = {};
  // Years of rows of which an hour or two changed: the unchanged ones are found apart, so that the
  // shared lock is held only for what is written (unreadable apart, every row is written).
  ReadApart(*FConfig.DB, [&](TSQLiteDB& Reader) { DropUnchangedPeerRows(Reader, Rows, Peer.Name); });
  // Filed under the name this peer was learned by, whatever name the reply claims.
  const auto Older = std::find_if(FKept.begin(), FKept.end(), [&](const TKept& K) { return K.Name == Peer.Name; });
  if (Older != FKept.end()) FKept.erase(Older);
  FKept.push_back({Peer.Name, std::move(Rows)});
  ImportKept();
}

void TSyncProcess::ImportKept() {
  while (!FKept.empty() && FConfig.Ready() && !Terminated()) {
    TKept& K = FKept.front();
    // A part at a time, in the reply's order (a later row of one hour replaces an earlier one), the
    // lock let go between: the years of rows of a new peer would otherwise hold it for seconds.
    const size_t N = std::min(K.Rows.size() - K.Written, PeerRowsPerWrite);
    const std::span<const TPeerUsageRow> Part(K.Rows.data() + K.Written, N);
    if (StorePeerUsage(*FConfig.DB, Part, K.Name, FConfig.ImportWaitMs) == piBusy)
      return;  // another connection is writing: again at the next pass
    K.Written += N;
    if (K.Written == K.Rows.size()) {
      FKept.erase(FKept.begin());
    } else {
      // The GUI thread, waiting for the lock, gets it before the next part.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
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

bool TServerThread::Allowed(const TSocket& Client) {
  try {
    return PeerAllowed(Client.RemoteAddress().Addr, FConfig.LocalSubnets(), *FConfig.Listed);
  } catch (const ESocketError&) {
    return false;  // gone already
  }
}

void TServerThread::Serve(TConnection& C, bool& Done) {
  char Chunk[LanChunkSize];
  size_t N = 0;
  C.LastReceive = SteadyMs();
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
      const std::string Computer = Name.empty() ? "Unknown Computer" : Name;
      const bool WithRows = FConfig.Ready() && FConfig.Enabled();
      try {
        if (!WithRows || !ReadApart(*FConfig.DB, [&](TSQLiteDB& Reader) { Reply.Data = BuildUsageReply(Reader, Computer, true); }))
          Reply.Data = BuildUsageReply(*FConfig.DB, Computer, WithRows);
      } catch (const std::bad_alloc&) {
        // Too many rows for the memory left: this client goes without, the server goes on.
        Done = true;
        return;
      }
      const int64_t Left = FConfig.ExchangeMs - static_cast<int64_t>(SteadyMs() - C.Accepted);
      Reply.SendTo(C.Socket, FConfig.ClientIdleMs, static_cast<int>(std::max<int64_t>(Left, 0)));
    }
    Done = true;
  } else {
    Done = N == 0 || C.Buffer.size() > MaxRequestSize;
  }
}

void TServerThread::Execute() {
  try {
    while (!Terminated()) {
      ++FPasses;
      // While every slot is taken the listening socket stays out of the set: a waiting connection
      // would make every wait end at once, and the loop would spin serving nobody.
      const bool Full = FConnections.size() + 1 >= MaxConnections;
      std::vector<const TSocket*> Sockets;
      if (!Full) Sockets.push_back(&FListen);
      for (const auto& C : FConnections) Sockets.push_back(&C->Socket);
      std::vector<size_t> Ready = TSocket::WaitReadableAny(Sockets, 100);
      // Index 0 is the listening socket whether or not it was waited on.
      if (Full)
        for (size_t& R : Ready) ++R;
      if (!Ready.empty() && Ready.front() == 0) {
        TSocket Client = FListen.Accept(0);
        if (Client.Valid() && Allowed(Client)) {
          const uint64_t Now = SteadyMs();
          FConnections.push_back(std::make_unique<TConnection>(TConnection{std::move(Client), Now, Now, {}}));
        }
      }
      for (auto It = Ready.rbegin(); It != Ready.rend(); ++It) {
        if (*It == 0) continue;
        const size_t I = *It - 1;
        bool Done = false;
        Serve(*FConnections[I], Done);
        if (Done) FConnections.erase(FConnections.begin() + static_cast<std::ptrdiff_t>(I));
      }
      // Checked on every pass, so that one busy client cannot keep silent ones in their slots.
      const uint64_t Now = SteadyMs();
      std::erase_if(FConnections, [&](const auto& C) {
        return Now - C->LastReceive > static_cast<uint64_t>(FConfig.ClientIdleMs) ||
               Now - C->Accepted > static_cast<uint64_t>(FConfig.ExchangeMs);
      });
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
  ApplyLanExchangeSettings();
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
