#include "engine/LanHosts.h"

#include <algorithm>

#include "common/IPAddr.h"
#include "common/Utf.h"
#include "engine/LanWire.h"
#include "engine/SettingsLists.h"
#include "platform/TextCase.h"

THostList DiscoveredHosts;

namespace {
std::u16string KeyOf(const std::string& Name) { return UpperCaseInvariant(Utf8ToUtf16(Name)); }
}  // namespace

size_t THostList::LowerBound(const std::u16string& Key) const {
  return static_cast<size_t>(std::lower_bound(FKeys.begin(), FKeys.end(), Key) - FKeys.begin());
}

int THostList::IndexOf(const std::string& Name) const {
  const std::u16string Key = KeyOf(Name);
  const size_t I = LowerBound(Key);
  // LowerBound gives the place where the key belongs, so a match still has to be checked.
  return I < FKeys.size() && FKeys[I] == Key ? static_cast<int>(I) : -1;
}

void THostList::AddHost(uint32_t Address, const std::string& Name) {
  const std::string Shown = Name.empty() ? IPv4ToStr(Address) : Name;
  const std::u16string Key = KeyOf(Shown);
  const size_t I = LowerBound(Key);
  if (I < FKeys.size() && FKeys[I] == Key) return;
  // Both vectors change at the same index, or names and keys would no longer match.
  FKeys.insert(FKeys.begin() + static_cast<std::ptrdiff_t>(I), Key);
  FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(I), {Shown, Address});
}

void THostList::RemoveHost(const std::string& Name) {
  const int I = IndexOf(Name);
  if (I < 0) return;
  FKeys.erase(FKeys.begin() + I);
  FItems.erase(FItems.begin() + I);
}

void TakeAnnouncement(THostList& Discovered, std::string_view Datagram, uint32_t FromAddress,
                      const std::string& OwnName, bool PeersListed) {
  std::string Name;
  if (!DecodeAnnouncement(Datagram, Name) || PeersListed) return;
  const int I = Discovered.IndexOf(Name);
  // AddHost keeps an existing address, so the old entry has to go first.
  if (I >= 0 && Discovered.GetAddress(static_cast<size_t>(I)) != FromAddress) Discovered.RemoveHost(Name);
  if (Name != OwnName && (I >= 0 || Discovered.Count() < MaxDiscoveredHosts)) Discovered.AddHost(FromAddress, Name);
}

bool PeersListed(TSyncWithHosts& Listed) {
  std::lock_guard<std::mutex> G(Listed.Lock);
  return !Listed.Items.empty();
}

namespace {
bool OnLocalSubnet(uint32_t Address, const std::vector<TLanSubnet>& Subnets) {
  // A mask of 0 would let in the whole Internet; no real adapter has one.
  return std::any_of(Subnets.begin(), Subnets.end(),
                     [&](const TLanSubnet& S) { return S.Mask != 0 && (Address & S.Mask) == (S.Addr & S.Mask); });
}
}  // namespace

bool PeerAllowed(uint32_t Address, const std::vector<TLanSubnet>& Subnets, TSyncWithHosts& Listed) {
  if (OnLocalSubnet(Address, Subnets)) return true;
  std::lock_guard<std::mutex> G(Listed.Lock);
  return std::any_of(Listed.Items.begin(), Listed.Items.end(),
                     [&](const TSyncWithHost& H) { return H.Address == Address; });
}

std::vector<THostEntry> PeersToFetch(THostList& Discovered, TSyncWithHosts& Listed,
                                     const std::vector<TLanSubnet>& Subnets) {
  std::lock_guard<THostList> D(Discovered);
  {
    std::lock_guard<std::mutex> G(Listed.Lock);
    if (!Listed.Items.empty()) {
      Discovered.Clear();
      for (const TSyncWithHost& H : Listed.Items) Discovered.AddHost(H.Address, H.Name);
      return Discovered.Entries();
    }
  }
  std::vector<THostEntry> Peers;
  for (const THostEntry& E : Discovered.Entries())
    if (OnLocalSubnet(E.Address, Subnets)) Peers.push_back(E);
  return Peers;
}

bool SameComputerName(const std::string& A, const std::string& B) { return KeyOf(A) == KeyOf(B); }
