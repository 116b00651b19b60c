#pragma once
// The monitored-connection list: the program's own aggregate entries, the router and capture
// entries, then the computer's interfaces, from the newer interface table when the system has it,
// else from the older one. The user monitors one entry, chosen by its identifier (InterfaceGuid).
// Rebuilt whole, never patched; GUI thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/AdapterEntry.h"
#include "engine/IPHelper.h"
#include "engine/Networks.h"

inline constexpr const char* AllConnectionsGuid = "{4FC25329-DAFD-49A9-9B80-8F203252ADE0}";
inline constexpr const char* AllEthernetGuid = "{F8D02686-A619-4B1E-82EC-A67126A255E2}";
inline constexpr const char* AllDialupGuid = "{F6C34987-34D0-4633-89FC-075131B63695}";
inline constexpr const char* AllWirelessGuid = "{04E4E2A8-0940-4D6A-BF96-EE96E44FE2A4}";
inline constexpr const char* AllMobileBroadbandGuid = "{72C8C686-7ED6-4D87-8768-0DA8CF871877}";
inline constexpr const char* RouterGuid = "{465C8F13-9C4F-4968-89DE-27C50B42F29C}";

using TAdapterEntries = std::vector<std::unique_ptr<TAdapterEntry>>;

// The name a monitored entry is shown by in texts: "Not Available" for none, one name for every
// capture device.
std::string AdapterDisplayName(const TAdapterEntry* Entry);

// Entries that other parts of the program contribute: the router, the capture devices.
class IOwnEntrySource {
public:
  virtual ~IOwnEntrySource() = default;
  // Appends this source's entries in the order they are shown; adds nothing when unavailable.
  virtual void AddEntries(TAdapterEntries& Entries) = 0;
};

// What the list needs of ARP, asked apart from the rebuild, since a gateway that does not answer
// makes it wait: the default gateway with its hardware address, and the SNMP router's.
struct TAddressLookups {
  bool GatewayFound = false;
  std::string GatewayMAC;
  uint32_t Router = 0;  // none: 0
  std::string RouterMAC;
};
// Any thread: asks ARP for the default gateway and for Router (0: none).
TAddressLookups LookUpAddresses(const IIPHelper& Helper, uint32_t Router);

// The version of the running system, which decides which aggregates exist.
struct TOSVersion {
  uint32_t Major = 0, Minor = 0;
  bool IsAtLeast(uint32_t AMajor, uint32_t AMinor) const {
    return Major > AMajor || (Major == AMajor && Minor >= AMinor);
  }
};

class TAdapterList {
public:
  TAdapterList(const IIPHelper& Helper, TOSVersion Version, TGatewayInfoList& Networks = KnownNetworks);
  TAdapterList(const TAdapterList&) = delete;
  TAdapterList& operator=(const TAdapterList&) = delete;

  // Where the router's and the capture devices' entries come from; none by default.
  void SetRouterSource(IOwnEntrySource* Source) { FRouterSource = Source; }
  void SetCaptureSource(IOwnEntrySource* Source) { FCaptureSource = Source; }

  // Rebuilds the list and identifies the network the computer is on (which may wait for ARP).
  void RefreshAdapters();
  // The same in two steps: the rebuild without ARP, then, when its answers come, the SNMP router's
  // hardware address and the network. Between the two the network stays as it was.
  void BuildList();
  // The router whose hardware address the last BuildList wants (0: none).
  uint32_t RouterToLookUp() const { return FRouterToLookUp; }
  void CompleteLookups(const TAddressLookups& Lookups);

  size_t Count() const { return FItems.size(); }
  const TAdapterEntry& Items(size_t Index) const { return *FItems.at(Index); }
  // The entry shown as chosen: the first whose identifier is InterfaceGuid; -1 when none.
  int IndexOfSelected() const;
  // The entry monitored: the last whose identifier is InterfaceGuid and that is up; none is nullptr.
  const TAdapterEntry* GetCurrentAdapter() const;
  std::string GetCurrentAdapterName() const;
  // The network the computer is on is excluded by the network policy.
  bool NetworkExcluded() const { return FNetworkExcluded; }
  // Which known network the computer is on and whether the network policy excludes it (which may
  // wait for ARP); after the policy or the networks changed. CompleteLookups of LookUpAddresses
  // (Helper(), 0) is the same in two steps.
  void IdentifyNetwork();
  const IIPHelper& Helper() const { return FHelper; }

private:
  void AddOwnEntries();
  void EnumerateIfTable2();
  void EnumerateIfTable();
  void AssignIPv4Addresses();
  void CopyCaptureMACs();
  void ApplyNetwork(bool GatewayFound, const std::string& MAC);

  const IIPHelper& FHelper;
  TOSVersion FVersion;
  TGatewayInfoList& FNetworks;
  IOwnEntrySource* FRouterSource = nullptr;
  IOwnEntrySource* FCaptureSource = nullptr;
  TAdapterEntries FItems;
  uint32_t FRouterToLookUp = 0;
  bool FNetworkExcluded = false;
};
