#include "engine/RouterComm.h"

#include <algorithm>
#include <charconv>

#include "common/CallQueue.h"
#include "common/IPAddr.h"
#include "engine/SNMPQuery.h"
#include "engine/Settings.h"
#include "platform/Clock.h"

std::atomic<int32_t> MaxRepetitions{25};

namespace {

const char* const ColumnTexts[] = {"1.3.6.1.2.1.2.2.1.2", "1.3.6.1.2.1.2.2.1.10", "1.3.6.1.2.1.2.2.1.16"};

TSNMPOid ParsedOid(const char* Text) {
  TSNMPOid O;
  ParseDottedOid(Text, O);
  return O;
}

bool BeginsWith(const TSNMPOid& Oid, const TSNMPOid& Root) {
  return Oid.size() >= Root.size() && std::equal(Root.begin(), Root.end(), Oid.begin());
}

// A counter's value as its decimal text reads; anything else counts as 0.
uint64_t CounterValue(const std::string& Text) {
  int64_t Signed = 0;
  const char* End = Text.data() + Text.size();
  auto R = std::from_chars(Text.data(), End, Signed);
  if (R.ec == std::errc() && R.ptr == End) return static_cast<uint64_t>(Signed);
  uint64_t Unsigned = 0;
  R = std::from_chars(Text.data(), End, Unsigned);
  return R.ec == std::errc() && R.ptr == End ? Unsigned : 0;
}

std::function<void()>& SettingsSaver() {
  static std::function<void()> Saver;
  return Saver;
}

void SetNullBindings(TSNMPPdu& Pdu, const std::vector<TSNMPOid>& Oids) {
  Pdu.VarBinds.clear();
  for (const TSNMPOid& O : Oids) Pdu.VarBinds.push_back({O, {}});
}

void PrepareWalk(TSNMPSend& Send, uint8_t Version, const std::vector<TSNMPOid>& Oids) {
  if (Version == 1) {
    Send.Query.Type = SNMPGetNextRequest;
  } else {
    Send.Query.Type = SNMPGetBulkRequest;
    Send.Query.ErrorStatus = 0;
    Send.Query.ErrorIndex = MaxRepetitions.load();
  }
  SetNullBindings(Send.Query, Oids);
}

// Sends the next request of a walk: false when no good reply came or the agent stopped moving on.
bool NextReply(TSNMPSend& Send) {
  Send.NextRequestId();
  return Send.SendRequest() && Send.Reply.ErrorStatus == 0;
}

// The walk goes on from the last whole group of Width bindings (an agent may cut a GetBulk reply
// anywhere to make it fit); false when it has none or they are where the request began (an agent
// that does not move on would keep the walk going for ever).
bool ContinueFrom(TSNMPSend& Send, size_t Width) {
  const TSNMPVarBindList& B = Send.Reply.VarBinds;
  const size_t End = B.size() - B.size() % Width;
  if (End == 0) return false;
  std::vector<TSNMPOid> Next;
  for (size_t I = End - Width; I < End; ++I) Next.push_back(B[I].Name);
  for (size_t I = 0; I < Width; ++I)
    if (Next[I] <= Send.Query.VarBinds[I].Name) return false;
  SetNullBindings(Send.Query, Next);
  return true;
}

}  // namespace

void SetRouterSettingsSaver(std::function<void()> Saver) { SettingsSaver() = std::move(Saver); }

void ConfigureSNMPSend(TSNMPSend& Send, const TSNMPAuthInfo& Auth) {
  Send.Reset();
  TFX_ASSERT(Auth.Version >= 1 && Auth.Version <= 3);
  Send.Version = Auth.Version == 1 ? spV1 : Auth.Version == 2 ? spV2c : spV3;
  Send.Community = Auth.Community;
  if (Auth.Version != 3) return;
  TFX_ASSERT(Auth.SecurityLevel <= 2 && Auth.Protocols <= 5);
  Send.UserName = Auth.UserName;
  Send.SecurityLevel = static_cast<TSNMPSecurityLevel>(Auth.SecurityLevel);
  Send.AuthMode = Auth.Protocols < 3 ? haMD5 : haSHA1;
  Send.PrivMode = static_cast<TSNMPPrivMode>(Auth.Protocols % 3);
  Send.AuthPassword = Auth.AuthPassword;
  Send.PrivPassword = Auth.PrivPassword;
}

TRouterComm::TRouterComm(TRouterCommOptions Options) : FOptions(std::move(Options)) {
  if (!FOptions.AuthInfo) FOptions.AuthInfo = SNMPAuthInfoCopy;
  if (!FOptions.Gateways) FOptions.Gateways = []() -> TUPnPGatewayTable& { return GetUPnPDiscovery().Gateways; };
  if (!FOptions.AdoptUDN)
    FOptions.AdoptUDN = [](const std::string& UDN) {
      // Queued, not synchronised: the poller holds the gateway table's lock here, which the GUI thread
      // may be waiting for.
      Queue([UDN] {
        RouterInfo.UDN = UDN;
        if (SettingsSaver()) SettingsSaver()();
      });
    };
  Enabled.SetWake([this] { Event.SetEvent(); });
}

TRouterComm::~TRouterComm() { Stop(); }

void TRouterComm::SetRouterInfo(const TRouterInfo& Info, int32_t PollIntervalMs) {
  std::lock_guard G(FSettingsLock);
  FRouterInfo = Info;
  FPollInterval = PollIntervalMs;
  Event.SetEvent();
}

void TRouterComm::SetCounters(uint64_t In, uint64_t Out) {
  std::lock_guard G(FCountersLock);
  FCounters = {static_cast<uint32_t>(In), static_cast<uint32_t>(Out), true};
}

void TRouterComm::ClearCounters() {
  std::lock_guard G(FCountersLock);
  FCounters = {};
}

TCounterReading TRouterComm::Counters() const {
  std::lock_guard G(FCountersLock);
  return FCounters;
}

TSNMPSend& TRouterComm::SNMPClient() {
  if (!FSNMP) FSNMP = std::make_unique<TSNMPSend>();
  return *FSNMP;
}

void TRouterComm::Execute() {
  while (!Terminated()) {
    const uint64_t Start = SystemClock().TickCount();
    if (!Pass()) {
      // The counters stay cleared until the settings give something to ask: no wake-up meanwhile.
      Event.WaitFor(-1);
      continue;
    }
    int32_t Interval;
    {
      std::lock_guard G(FSettingsLock);
      Interval = FPollInterval;
    }
    // An interval of 0 (the hidden option allows it) would spin a core, and does even while there
    // is no router to ask: a pass always leaves the thread a short rest.
    // Woken early by the settings, it polls at once; by the end, it stops.
    if (WaitForPeriod(Start, std::max(Interval, MinPollGapMs)) && Terminated()) break;
  }
}

bool TRouterComm::Pass() {
  TRouterInfo Info;
  {
    std::lock_guard G(FSettingsLock);
    Info = FRouterInfo;
  }
  if (!Info.IsValid() || !Enabled) {
    ClearCounters();
    return false;
  }
  try {
    if (Info.UseSNMP) PollSNMP(Info, FOptions.AuthInfo());
    else PollUPnP(Info);
  } catch (const std::exception&) {
    ClearCounters();
  }
  return true;
}

void TRouterComm::PollSNMP(const TRouterInfo& Info, const TSNMPAuthInfo& Auth) {
  if (Auth.Version == 0) {
    TSNMPQuery Q(IPv4ToStr(Info.Address), Auth.Community, 1000, 0, Manager());
    Q.Oids.assign(std::begin(ColumnTexts), std::end(ColumnTexts));
    Q.Walk(Info.Intf);
    for (size_t I = 0; I + 3 <= Q.Replies.size(); I += 3)
      if (Q.Replies[I]->ValueAsText() == Info.Intf)
        SetCounters(CounterValue(Q.Replies[I + 1]->ValueAsText()), CounterValue(Q.Replies[I + 2]->ValueAsText()));
    return;
  }
  TSNMPSend& S = SNMPClient();
  ConfigureSNMPSend(S, Auth);
  S.Target = Target(Info.Address);
  S.TimeoutMs = 5000;
  const std::vector<TSNMPOid> Columns{ParsedOid(ColumnTexts[0]), ParsedOid(ColumnTexts[1]), ParsedOid(ColumnTexts[2])};
  PrepareWalk(S, Auth.Version, Columns);
  int32_t Rows = 0;
  while (!Terminated() && Rows < static_cast<int32_t>(MaxSNMPWalkRows) && NextReply(S)) {
    const TSNMPVarBindList& B = S.Reply.VarBinds;
    for (size_t I = 0; I + 3 <= B.size(); I += 3) {
      for (size_t C = 0; C < 3; ++C)
        if (!BeginsWith(B[I + C].Name, Columns[C])) {
          MaxRepetitions = Rows + 1;
          return;
        }
      ++Rows;
      if (SNMPValueText(B[I].Value) == Info.Intf) {
        SetCounters(CounterValue(SNMPValueText(B[I + 1].Value)), CounterValue(SNMPValueText(B[I + 2].Value)));
        MaxRepetitions = Rows;
        return;
      }
    }
    // A cut row: the walk has left the table when one of its bindings has.
    for (size_t I = B.size() - B.size() % 3, C = 0; I < B.size(); ++I, ++C)
      if (!BeginsWith(B[I].Name, Columns[C])) {
        MaxRepetitions = Rows + 1;
        return;
      }
    if (!ContinueFrom(S, 3)) return;
  }
}

void TRouterComm::PollUPnP(TRouterInfo& Info) {
  TUPnPGatewayTable& Table = FOptions.Gateways();
  std::unique_lock G(Table.Lock());
  for (const auto& [Usn, List] : Table.Lists) {
    const auto It = List->Items.find(Info.UDN);
    if (It == List->Items.end()) continue;
    LastFriendlyName = It->second->FFriendlyName;
    // The SOAP calls go out on a copy, the table released: the GUI thread takes its lock, and
    // discovery may replace the list meanwhile.
    const TUPnPServiceItem Service = *It->second;
    G.unlock();
    const uint64_t In = Service.GetRecvBytes();
    SetCounters(In, Service.GetSentBytes());
    return;
  }
  if (LastFriendlyName.empty()) return;
  for (const auto& [Usn, List] : Table.Lists)
    for (const auto& [Key, Item] : List->Items) {
      if (Item->FFriendlyName != LastFriendlyName) continue;
      // The gateway came back under a new device key: poll it by that key from now on.
      Info.UDN = Key;
      {
        std::lock_guard S(FSettingsLock);
        FRouterInfo.UDN = Key;
      }
      FOptions.AdoptUDN(Key);
      return;
    }
}

void TRouterComm::GetRouterInterfaceNames(uint32_t Address, std::vector<std::string>& Names) {
  InterfaceLister()(Address, Names);
}

TRouterComm::TInterfaceLister TRouterComm::InterfaceLister() const {
  return [Auth = FOptions.AuthInfo(), Port = FOptions.SNMPPort, Manager = &Manager()](
             uint32_t Address, std::vector<std::string>& Names) {
    Names.clear();
    if (Auth.Version == 0) {
      TSNMPQuery Q(IPv4ToStr(Address), Auth.Community, 1000, 0, *Manager);
      Q.Oids = {ColumnTexts[0]};
      Q.Walk();
      for (const auto& R : Q.Replies) Names.push_back(R->ValueAsText());
      return;
    }
    // The lister's own client: the poller thread may be using its one meanwhile.
    TSNMPSend S;
    ConfigureSNMPSend(S, Auth);
    S.Target = {Address, Port};
    const TSNMPOid Column = ParsedOid(ColumnTexts[0]);
    PrepareWalk(S, Auth.Version, {Column});
    while (Names.size() < MaxSNMPWalkRows && NextReply(S)) {
      for (const TSNMPVarBind& B : S.Reply.VarBinds) {
        if (!BeginsWith(B.Name, Column)) return;
        Names.push_back(SNMPValueText(B.Value));
      }
      if (!ContinueFrom(S, 1)) return;
    }
  };
}

namespace {

TProcessThread<TRouterComm> Poller;

}  // namespace

TRouterComm& RouterPoller() { return Poller.Get(); }

void FreeRouterPoller() { Poller.Free(); }
