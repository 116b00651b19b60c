// An answer to the gateway search, read by the real discovery: the SSDP datagram, then the HTTP
// answers at its location (the description) and at the services' control URLs (the counters), all
// from one peer on 127.0.0.1:80. Runs in a namespace that holds only the loopback interface.
#include <arpa/inet.h>

#include "engine/UPnPDiscovery.h"
#include "FuzzPeer.h"

namespace {

struct TSetUp {
  TFuzzPeer Http{80};
  TSocket Gateway{TSocket::skUdp};
  TSocketAddress Searcher;
  std::unique_ptr<TUPnPDiscovery> Discovery;
  TSetUp() {
    Gateway.Bind({LoopbackAddress(), 0});
    TUPnPDiscoveryOptions O;
    O.SearchTarget = Gateway.LocalAddress();
    O.LocalAddresses = [] { return std::vector<uint32_t>{LoopbackAddress()}; };
    O.NewGateway = [] {};
    O.ShowError = [](const std::string&) {};
    Discovery = std::make_unique<TUPnPDiscovery>(std::move(O));
    Discovery->Pass();  // the search, which tells the gateway where to answer
    std::string Request;
    if (!Gateway.ReceiveFrom(Request, Searcher, 5000)) std::exit(2);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static TSetUp S;
  TFuzzInput In(Data, Size);
  const std::string Datagram = In.Part("\n--\n");
  S.Http.SetAnswer(In.Rest());
  if (Datagram.empty() || Datagram.size() > 65507) return 0;
  S.Gateway.SendTo(Datagram, S.Searcher);
  S.Discovery->ReadResponses();
  std::lock_guard Guard(S.Discovery->Gateways.Lock());
  for (const auto& [USN, List] : S.Discovery->Gateways.Lists)
    for (const auto& [UDN, Item] : List->Items) {
      try {
        Item->GetRecvBytes();
      } catch (const Exception&) {
      }
    }
  S.Discovery->Gateways.Lists.clear();
  return 0;
}
