/*
 * Resolves names through the system resolver and sends echoes on short-lived threads, one per
 * address. Callers reach this through an accessor that returns the installed override, or the
 * system object while none is installed.
 */
#include "tools/ConnMonNetwork.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "common/IcmpEcho.h"
#include "common/Resolver.h"

namespace {
// Echoes in flight at once; a longer list is served in batches of this size.
constexpr size_t MaxEchoesInFlight = 64;

TEchoReply EchoOne(uint32_t Addr, uint32_t TimeOutMs) {
  TEchoReply R;
  R.Status = SendEchoV4Status(Addr, TimeOutMs, R.RoundTripTime);
  return R;
}

class TSystemConnMonNetwork : public IConnMonNetwork {
public:
  bool ResolveV4(const std::string& Host, uint32_t& Addr) override { return ResolveHostNameV4(Host, Addr); }

  std::vector<TEchoReply> EchoAll(const std::vector<uint32_t>& Addrs, uint32_t TimeOutMs) override {
    // Sized up front because each thread writes its own element by index; growing the vector
    // meanwhile would move the elements under them.
    std::vector<TEchoReply> Replies(Addrs.size());
    for (size_t First = 0; First < Addrs.size(); First += MaxEchoesInFlight) {
      const size_t Last = std::min(Addrs.size(), First + MaxEchoesInFlight);
      std::vector<std::thread> Echoes;
      Echoes.reserve(Last - First);
      for (size_t I = First; I < Last; ++I) {
        try {
          Echoes.emplace_back([&Replies, &Addrs, I, TimeOutMs] { Replies[I] = EchoOne(Addrs[I], TimeOutMs); });
        } catch (const std::system_error&) {
          Replies[I] = EchoOne(Addrs[I], TimeOutMs);  // no thread to spare: this one waits in line
        }
      }
      // The threads hold references to Replies and Addrs, so a batch is joined before the next
      // starts. 150 addresses run as 64, 64 and 22.
      for (auto& T : Echoes) T.join();
    }
    return Replies;
  }
};

TSystemConnMonNetwork SystemNetwork;
std::atomic<IConnMonNetwork*> Installed{nullptr};
}  // namespace

IConnMonNetwork& ConnMonNetwork() {
  IConnMonNetwork* N = Installed.load();
  return N ? *N : SystemNetwork;
}

void SetConnMonNetwork(IConnMonNetwork* Override) { Installed.store(Override); }
