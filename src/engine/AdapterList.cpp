#include "engine/AdapterList.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "common/Exceptions.h"
#include "common/Language.h"
#include "engine/CounterReaders.h"
#include "engine/Settings.h"

namespace {
constexpr uint32_t IfOperStatusConnected = 4, IfOperStatusOperational = 5;
constexpr uint8_t NetworkPolicySelectedOnly = 1;

std::array<uint8_t, 8> FirstBytes(const std::vector<uint8_t>& Bytes) {
  std::array<uint8_t, 8> R{};
  std::copy_n(Bytes.begin(), std::min(Bytes.size(), R.size()), R.begin());
  return R;
}

// "00-1A-2B-..." into at most eight bytes; a part that is no hexadecimal byte gives 0.
std::array<uint8_t, 8> ParseMAC(const std::string& Text) {
  std::array<uint8_t, 8> Bytes{};
  size_t Start = 0;
  for (size_t I = 0; I < Bytes.size() && Start <= Text.size(); ++I) {
    size_t End = Text.find('-', Start);
    if (End == std::string::npos) End = Text.size();
    unsigned V = 0;
    const auto R = std::from_chars(Text.data() + Start, Text.data() + End, V, 16);
    Bytes[I] = R.ec == std::errc() && R.ptr == Text.data() + End && V <= 0xFF ? static_cast<uint8_t>(V) : 0;
    if (End == Text.size()) break;
    Start = End + 1;
  }
  return Bytes;
}

// IsUp is true, so GetCurrentAdapter can return an aggregate whatever the state of the interfaces.
std::unique_ptr<TAdapterEntry> Aggregate(std::string_view Name, const char* Guid, uint8_t Kind) {
  return std::make_unique<TAdapterEntry>(std::string(Name), Guid, TIPAddr(), std::array<uint8_t, 8>{}, Kind, 0, true);
}
}  // namespace

TAdapterList::TAdapterList(const IIPHelper& Helper, TOSVersion Version, TGatewayInfoList& Networks)
    : FHelper(Helper), FVersion(Version), FNetworks(Networks) {}

TAddressLookups LookUpAddresses(const IIPHelper& Helper, uint32_t Router) {
  TAddressLookups L;
  uint32_t Gateway = 0;
  L.GatewayFound = GetDefaultGateway(Gateway, L.GatewayMAC, Helper);
  L.Router = Router;
  if (Router != 0) GetMACAddress(Router, L.RouterMAC, Helper);
  return L;
}

void TAdapterList::RefreshAdapters() {
  BuildList();
  CompleteLookups(LookUpAddresses(FHelper, FRouterToLookUp));
}

void TAdapterList::BuildList() {
  FItems.clear();
  AddOwnEntries();
  if (FHelper.HasIfTable2()) EnumerateIfTable2();
  else EnumerateIfTable();
  AssignIPv4Addresses();
  CopyCaptureMACs();
  FRouterToLookUp = RouterInfo.IsValid() && RouterInfo.UseSNMP ? RouterInfo.Address : 0;
}

void TAdapterList::CompleteLookups(const TAddressLookups& L) {
  if (L.Router != 0)
    for (auto& E : FItems)
      if (E->Kind == akRouter && E->IPAddr == TIPAddr(L.Router)) E->HWAddr = ParseMAC(L.RouterMAC);
  ApplyNetwork(L.GatewayFound, L.GatewayMAC);
}

void TAdapterList::AddOwnEntries() {
  // English names: TAdapterEntry::GetDisplayName translates them for the current language.
  FItems.push_back(Aggregate(TranslatableText("All Connections"), AllConnectionsGuid, akAllConnections));
  FItems.push_back(Aggregate(TranslatableText("All Ethernet Connections"), AllEthernetGuid, akAllEthernet));
  FItems.push_back(Aggregate(TranslatableText("All Dial-up Connections"), AllDialupGuid, akAllDialup));
  // Both kinds need the newer interface table's types.
  if (FVersion.IsAtLeast(6, 0))
    FItems.push_back(Aggregate(TranslatableText("All Wireless Connections"), AllWirelessGuid, akAllWireless));
  // Version 10.0 passes, since a larger Major settles it whatever the Minor; 6.0 fails here but
  // still gets the wireless entry.
  if (FVersion.IsAtLeast(6, 1))
    FItems.push_back(
        Aggregate(TranslatableText("All Mobile Broadband Connections"), AllMobileBroadbandGuid, akAllMobileBroadband));
  // Both pointers stay null until a source is set; the list is then built without its entries.
  if (FRouterSource) FRouterSource->AddEntries(FItems);
  if (FCaptureSource) FCaptureSource->AddEntries(FItems);
}

void TAdapterList::EnumerateIfTable2() {
  std::vector<TIfRow2> Rows;
  if (!FHelper.ReadIfTable2(Rows)) return;
  for (const TIfRow2& R : Rows) {
    const bool Listed = IsPointToPointDialup(R) || (!IsExcludedIfType(R.Type) && !IsFilterInterface(R) &&
                                                    !(PhysicalAdaptersOnly && IsVirtualInterface(R)));
    if (!Listed) continue;
    FItems.push_back(std::make_unique<TAdapterEntry>(R.Description, GUIDToString(R.InterfaceGuid), TIPAddr(),
                                                     FirstBytes(R.PhysicalAddress), akInterface,
                                                     static_cast<int32_t>(R.InterfaceIndex),
                                                     R.OperStatus == AdapterOperStatusUp));
  }
}

void TAdapterList::EnumerateIfTable() {
  std::vector<TIfRow> Rows;
  std::vector<TInterfaceMapItem> Map;
  // With an empty map no row would get an identifier, so no interface is listed at all.
  if (!FHelper.ReadIfTable(Rows) || !FHelper.ReadInterfaceInfo(Map) || Map.empty()) return;
  for (const TIfRow& R : Rows) {
    if (IsExcludedIfType(R.Type)) continue;
    // Without an adapter name the entry can never be chosen.
    std::string Name;
    // The map links a row to its identifier by index; no match leaves Name empty, which neither
    // selection method accepts.
    for (const TInterfaceMapItem& A : Map)
      if (A.Index == R.Index) Name = A.Name;
    FItems.push_back(std::make_unique<TAdapterEntry>(
        R.Description, Name, TIPAddr(), FirstBytes(R.PhysAddr), akInterface, static_cast<int32_t>(R.Index),
        R.OperStatus == IfOperStatusConnected || R.OperStatus == IfOperStatusOperational));
  }
}

void TAdapterList::AssignIPv4Addresses() {
  std::vector<TIPAddrRow> Rows;
  if (!FHelper.ReadIpAddrTable(Rows)) return;
  // With several addresses on one interface the last one in table order is shown.
  for (const TIPAddrRow& Row : Rows)
    for (auto& E : FItems)
      if (E->Kind == akInterface && E->IfIndex == static_cast<int32_t>(Row.Index)) E->IPAddr = TIPAddr(Row.Addr);
}

void TAdapterList::IdentifyNetwork() {
  uint32_t Gateway = 0;
  std::string MAC;
  const bool Found = GetDefaultGateway(Gateway, MAC, FHelper);
  ApplyNetwork(Found, MAC);
}

void TAdapterList::ApplyNetwork(bool GatewayFound, const std::string& MAC) {
  FNetworkExcluded = false;
  if (!GatewayFound) return;
  Assert(!MAC.empty(), "Main", 1034);
  // A stored policy outside its two values counts every network.
  const bool SelectedOnly = NetworkPolicy == NetworkPolicySelectedOnly;
  const int Index = FNetworks.IndexOf(MAC);
  TGatewayInfo* Network;
  if (Index >= 0) {
    Network = &FNetworks.Items(static_cast<size_t>(Index));
    Network->Touch();
  } else {
    Network = &FNetworks.Add(std::make_unique<TGatewayInfo>(!SelectedOnly, Translate("Unnamed"), MAC, Today()));
  }
  FNetworkExcluded = SelectedOnly && !Network->Enabled;
}

void TAdapterList::CopyCaptureMACs() {
  for (auto& Capture : FItems) {
    if (Capture->Kind != akCaptureDevice) continue;
    // There is no early exit: of several matching interfaces the last one's hardware address
    // stays, and with none the entry keeps what its source gave it.
    for (const auto& E : FItems)
      if (E->Kind == akInterface && E->IPAddr == Capture->IPAddr) Capture->HWAddr = E->HWAddr;
  }
}

// An entry without an identifier (an interface missing from the adapter map) is never chosen, even
// when the stored choice is empty.
int TAdapterList::IndexOfSelected() const {
  if (InterfaceGuid.empty()) return -1;
  // With the same identifier at positions 3 and 7, this returns 3, while GetCurrentAdapter returns
  // entry 7 if that one is up.
  for (size_t I = 0; I < FItems.size(); ++I)
    if (FItems[I]->Guid == InterfaceGuid) return static_cast<int>(I);
  return -1;
}

// The result points into FItems, so it must not be kept across RefreshAdapters.
const TAdapterEntry* TAdapterList::GetCurrentAdapter() const {
  const TAdapterEntry* Current = nullptr;
  if (InterfaceGuid.empty()) return Current;
  for (const auto& E : FItems)
    if (E->Guid == InterfaceGuid && E->IsUp) Current = E.get();
  return Current;
}

std::string AdapterDisplayName(const TAdapterEntry* E) {
  if (!E) return Translate("Not Available");
  if (E->Kind == akCaptureDevice) return Translate("All Non-Local Traffic");
  return E->GetDisplayName();
}

std::string TAdapterList::GetCurrentAdapterName() const { return AdapterDisplayName(GetCurrentAdapter()); }
