#pragma once
// The router selection dialog's decisions: the SNMP interface list of the address last listed, the
// discovered gateways and their WAN interfaces, and the checks of OK.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/UPnPDiscovery.h"

// A UPnP service id as the WAN interface list shows it: the part after its last ":".
std::string WANInterfaceName(const std::string& ServiceId);

// One gateway service: its device key (what the settings store) and its friendly name.
struct TGatewayChoice {
  std::string Key;
  std::string Name;
};
// Every service of every gateway, under the table's lock.
std::vector<TGatewayChoice> ListGateways(TUPnPGatewayTable& Table);
// The WAN interface of every gateway that offers a service under Key.
std::vector<std::string> ListWANInterfaces(TUPnPGatewayTable& Table, const std::string& Key);

// The router's interface names, listed again only when the address changes.
class TRouterInterfaceList {
public:
  // Lists the interface names of the router at an address (network order); may raise.
  using TLister = std::function<void(uint32_t Address, std::vector<std::string>& Names)>;
  explicit TRouterInterfaceList(TLister Lister) : FLister(std::move(Lister)) {}

  // Lists Address's interfaces and remembers it; a router that does not answer gives no names.
  void Fill(uint32_t Address);
  // Fill, when Address is not the one listed last; true when it listed.
  bool Refresh(uint32_t Address);
  // The names Lister gives for Address, as Fill lists them (any thread).
  static std::vector<std::string> List(const TLister& Lister, uint32_t Address);
  // What List gave for Address, listed elsewhere.
  void SetListed(uint32_t Address, std::vector<std::string> Names);
  const TLister& Lister() const { return FLister; }
  const std::vector<std::string>& Names() const { return FNames; }
  uint32_t ListedAddress() const { return FListed; }

private:
  TLister FLister;
  std::vector<std::string> FNames;
  uint32_t FListed = 0;
};

// What OK sees of the dialog.
struct TRouterChoiceState {
  bool UseSNMP = true;
  int InterfacesListed = 0;
  bool InterfaceChosen = false;
  int GatewaysListed = 0;
  bool GatewayChosen = false;
  int WANInterfacesListed = 0;
  bool WANInterfaceChosen = false;
};
// The message of the first check that fails, translated; empty when the choice is complete.
std::string RouterChoiceError(const TRouterChoiceState& State);
