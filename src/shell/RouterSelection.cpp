#include "shell/RouterSelection.h"

#include <exception>
#include <mutex>

#include "common/Language.h"

std::string WANInterfaceName(const std::string& ServiceId) {
  const size_t Colon = ServiceId.rfind(':');
  // "urn:upnp-org:serviceId:WANIPConn1" gives "WANIPConn1"; an id without a colon is shown whole.
  return Colon == std::string::npos ? ServiceId : ServiceId.substr(Colon + 1);
}

std::vector<TGatewayChoice> ListGateways(TUPnPGatewayTable& Table) {
  std::vector<TGatewayChoice> Choices;
  // Held over both loops, since the lists must not change while they are walked; the result holds
  // copies of the strings and can be used after the lock is released.
  std::lock_guard G(Table.Lock());
  for (const auto& [Usn, List] : Table.Lists)
    for (const auto& [Key, Item] : List->Items) Choices.push_back({Key, Item->FFriendlyName});
  return Choices;
}

std::vector<std::string> ListWANInterfaces(TUPnPGatewayTable& Table, const std::string& Key) {
  std::vector<std::string> Names;
  std::lock_guard G(Table.Lock());
  for (const auto& [Usn, List] : Table.Lists) {
    const auto It = List->Items.find(Key);
    if (It != List->Items.end()) Names.push_back(WANInterfaceName(It->second->FID));
  }
  return Names;
}

std::vector<std::string> TRouterInterfaceList::List(const TLister& Lister, uint32_t Address) {
  std::vector<std::string> Names;
  // No address, no router to ask (a datagram to 0.0.0.0 goes to this computer on some systems).
  if (Address == 0) return Names;
  try {
    Lister(Address, Names);
  } catch (const std::exception&) {
    // OK then reports the empty list.
    Names.clear();
  }
  return Names;
}

void TRouterInterfaceList::SetListed(uint32_t Address, std::vector<std::string> Names) {
  FListed = Address;
  FNames = std::move(Names);
}

void TRouterInterfaceList::Fill(uint32_t Address) { SetListed(Address, List(FLister, Address)); }

bool TRouterInterfaceList::Refresh(uint32_t Address) {
  // FListed starts at 0, so Refresh(0) on a new list returns false.
  if (Address == FListed) return false;
  Fill(Address);
  return true;
}

namespace {
std::string Sentences(std::string_view First, std::string_view Second) {
  return Translate(First) + ". " + Translate(Second) + ".";
}
}  // namespace

// An empty list is tested before a missing choice, because its message also gives the probable
// cause.
std::string RouterChoiceError(const TRouterChoiceState& S) {
  if (S.UseSNMP) {
    if (S.InterfacesListed == 0)
      return Sentences(TranslatableText("Router interface cannot be empty"),
                       TranslatableText("Probably your router does not support SNMP required for this feature"));
    if (!S.InterfaceChosen) return Translate("Router interface cannot be empty");
    return {};
  }
  if (S.GatewaysListed == 0)
    return Sentences(TranslatableText("Gateway name cannot be empty"),
                     TranslatableText("Probably your gateway does not support UPnP required for this feature"));
  if (!S.GatewayChosen) return Translate("Gateway name cannot be empty");
  if (S.WANInterfacesListed == 0)
    return Sentences(TranslatableText("Gateway WAN interface cannot be empty"),
                     TranslatableText("Probably your gateway does not expose its WAN interface via UPnP which is required for this feature"));
  if (!S.WANInterfaceChosen) return Translate("Gateway WAN interface cannot be empty");
  return {};
}
