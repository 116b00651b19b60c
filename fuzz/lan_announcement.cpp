// Name announcements of the LAN exchange, datagram after datagram from several senders, into the
// list of discovered peers.
#include "engine/LanHosts.h"
#include "engine/LanWire.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  THostList Hosts;
  const bool Listed = In.Byte() == 0xFF;
  while (!In.Empty()) {
    const uint32_t From = 0x0A000000u | In.Byte();
    const std::string Datagram = In.Counted();
    std::lock_guard<THostList> G(Hosts);
    TakeAnnouncement(Hosts, Datagram, From, "OWN-PC", Listed);
    if (Hosts.Count() > MaxDiscoveredHosts || (Listed && Hosts.Count() > 0)) __builtin_trap();
    for (size_t I = 0; I < Hosts.Count(); ++I)
      if (Hosts.Name(I) == "OWN-PC") __builtin_trap();
  }
  return 0;
}
