/*
 * Runs a ping or a trace as one blocking loop that resolves the host, opens ICMP, sends one echo
 * at a time and hands its row to AddRow before the next. Both loops reach the network through the
 * object passed in, which CreatePingNetwork makes from the installed factory or, without one, from
 * the system. EchoErrorText decides for both whether an answer is listed as a reply or as an
 * error. The installed factory is shared between threads and guarded by a mutex.
 */
#include "tools/PingTrace.h"

#include <mutex>
#include <string_view>

#include "common/IPAddr.h"
#include "common/Language.h"
#include "common/Resolver.h"
#include "common/Utf.h"
#include "platform/TextCase.h"

namespace {
class TSystemPingNetwork : public IPingNetwork {
public:
  bool ResolveV4(const std::string& Host, uint32_t& Addr) override { return ResolveHostNameV4(Host, Addr); }
  bool OpenIcmp() override {
    FSession = std::make_unique<TIcmpSession>();
    return FSession->Valid();
  }
  TIcmpEchoResult Echo(uint32_t Addr, uint8_t Ttl, uint32_t TimeOut) override {
    return FSession ? FSession->Echo(Addr, Ttl, TimeOut) : TIcmpEchoResult{};
  }
  std::string AddressName(uint32_t Addr) override { return ResolveAddressName(Addr); }

private:
  std::unique_ptr<TIcmpSession> FSession;
};

std::mutex FactoryMutex;
std::function<std::unique_ptr<IPingNetwork>()> InstalledFactory;

// The status of a router's answer when the time-to-live ran out on the way.
constexpr uint32_t TtlExpiredTransit = 11013;

TToolRow ErrorRow(std::string First, std::vector<std::string> SubItems) {
  return TToolRow{TListItemModel{std::move(First), std::move(SubItems)}, tiError};
}

bool SameHostText(const std::string& A, const std::string& B) {
  return UpperCaseInvariant(Utf8ToUtf16(A)) == UpperCaseInvariant(Utf8ToUtf16(B));
}
}  // namespace

std::unique_ptr<IPingNetwork> CreatePingNetwork() {
  // The factory runs with the lock held, so it must not call this function or
  // SetPingNetworkFactory itself: the mutex is not recursive.
  std::lock_guard Lock(FactoryMutex);
  if (InstalledFactory) return InstalledFactory();
  return std::make_unique<TSystemPingNetwork>();
}

void SetPingNetworkFactory(std::function<std::unique_ptr<IPingNetwork>()> Factory) {
  std::lock_guard Lock(FactoryMutex);
  InstalledFactory = std::move(Factory);
}

std::string ResponseTimeText(uint32_t RTT) { return std::to_string(RTT) + " " + Translate("ms"); }

std::string EchoErrorText(const TIcmpEchoResult& Result) {
  // Asked first, so that the status counts only for an echo that was answered.
  if (!Result.Replied) return Translate("No reply from host");
  if (Result.Status != 0 && Result.Status != TtlExpiredTransit) return IcmpStatusToStr(Result.Status);
  return {};
}

TToolRunResult RunPing(const TPingParams& Params, IPingNetwork& Network, const TStopCheck& Stopped,
                       const TRowSink& AddRow) {
  uint32_t Target = 0;
  if (!Network.ResolveV4(Params.Host, Target)) return trUnresolved;
  if (!Network.OpenIcmp()) return trNoIcmp;
  // The counter is wider than the 16-bit Attempts, so 65535 attempts still end the loop. With 0
  // attempts the host is resolved and ICMP opened, but no row is added.
  for (uint32_t Number = 1; Number <= Params.Attempts; ++Number) {
    if (Stopped()) return trStopped;
    const TIcmpEchoResult Result = Network.Echo(Target, DefaultEchoTTL, Params.TimeOut);
    const std::string Error = EchoErrorText(Result);
    // The TTL column shows what the request went out with, not the reply's.
    AddRow(Error.empty() ? TToolRow{TListItemModel{std::to_string(Number),
                                                   {IPv4ToStr(Result.Address), ResponseTimeText(Result.RTT),
                                                    std::to_string(DefaultEchoTTL)}},
                                    tiReply}
                         : ErrorRow(std::to_string(Number), {Error, "", ""}));
  }
  // A stop during the last echo gives trStopped, though that echo's row has been added.
  return Stopped() ? trStopped : trDone;
}

TToolRunResult RunTrace(const TTraceParams& Params, IPingNetwork& Network, const TStopCheck& Stopped,
                        const TRowSink& AddRow) {
  uint32_t Target = 0;
  if (!Network.ResolveV4(Params.Host, Target)) return trUnresolved;
  if (!Network.OpenIcmp()) return trNoIcmp;
  // An int, since an 8-bit counter would wrap from 255 to 0 and never pass MaxTraceHops.
  for (int Hop = 1; Hop <= MaxTraceHops; ++Hop) {
    if (Stopped()) return trStopped;
    const TIcmpEchoResult Result = Network.Echo(Target, static_cast<uint8_t>(Hop), Params.TimeOut);
    const std::string Error = EchoErrorText(Result);
    // A silent hop gets its error row and the trace goes on, as routers further along may still
    // answer.
    if (!Error.empty()) {
      AddRow(ErrorRow(std::to_string(Hop), {Error, "", ""}));
      continue;
    }
    const std::string Name = Params.Resolve ? Network.AddressName(Result.Address) : std::string();
    AddRow(TToolRow{TListItemModel{std::to_string(Hop), {IPv4ToStr(Result.Address), Name, ResponseTimeText(Result.RTT)}},
                    tiReply});
    if (Result.Address == Target) {
      AddRow(TToolRow{TListItemModel{"", {Translate("Trace complete"), "", ""}}, tiTraceComplete});
      break;
    }
  }
  return Stopped() ? trStopped : trDone;
}

void AddToHostHistory(std::vector<std::string>& History, const std::string& Host) {
  bool Known = false;
  for (const auto& H : History) Known = Known || SameHostText(H, Host);
  // A known host keeps its place in the list. With ten entries a new one makes eleven, and the
  // last is dropped.
  if (!Known) History.insert(History.begin(), Host);
  while (History.size() > MaxHostHistory) History.pop_back();
}
