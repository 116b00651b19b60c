/*
 * Holds the list of known networks, moves it to and from the settings store, and finds a gateway
 * that answers ARP. GetDefaultGateway walks the adapter table and resolves each gateway through
 * GetMACAddress, which yields the kind of text that IndexOf compares. Load skips old entries, so
 * the next Save numbers the remaining ones afresh from 0.
 */
#include "engine/Networks.h"

#include "common/Exceptions.h"
#include "engine/SettingsLists.h"

#include <cstdio>
#include <cstdlib>

TGatewayInfoList KnownNetworks;

namespace {
const char* const Section = "GWCache";


std::string Key(const char* Prefix, size_t Index) { return Prefix + std::to_string(Index); }
}  // namespace

void TGatewayInfo::Touch() { LastUse = Today(); }

int TGatewayInfoList::IndexOf(const std::string& MAC) const {
  for (size_t I = 0; I < FItems.size(); ++I)
    if (SameTextAscii(FItems[I]->MAC, MAC)) return static_cast<int>(I);
  return -1;
}

TGatewayInfo& TGatewayInfoList::Add(std::unique_ptr<TGatewayInfo> Item) {
  FItems.push_back(std::move(Item));
  return *FItems.back();
}

// Destroys the entry, so references to it from Add or Items end here, and every later entry moves
// down by one index.
void TGatewayInfoList::Delete(size_t Index) {
  TFX_ASSERT(Index < FItems.size());
  FItems.erase(FItems.begin() + static_cast<ptrdiff_t>(Index));
}

void TGatewayInfoList::Load(TCustomIniFile& Store) {
  FItems.clear();
  const int TodayNumber = Today();
  const int64_t Count = ReadCount(Store, Section);
  for (int64_t I = 0; I < Count; ++I) {
    const size_t Index = static_cast<size_t>(I);
    const TDateTime LastUse = Store.ReadDate(Section, Key("LastUse-", Index), TodayNumber);
    // With the limit of 30, an entry last used 29 days ago stays and one of 30 days ago is
    // skipped. The absolute difference also drops a date 30 or more days ahead, as can happen
    // after the clock was set back.
    if (std::abs(TodayNumber - DayNumberOf(LastUse)) >= ForgetAfterDays) continue;
    Add(std::make_unique<TGatewayInfo>(Store.ReadBool(Section, Key("Enabled-", Index), true),
                                       Store.ReadString(Section, Key("Name-", Index), ""),
                                       Store.ReadString(Section, Key("MAC-", Index), ""), LastUse));
  }
}

void TGatewayInfoList::Save(TCustomIniFile& Store) const {
  Store.WriteInteger(Section, "Count", static_cast<int64_t>(FItems.size()));
  for (size_t I = 0; I < FItems.size(); ++I) {
    const TGatewayInfo& G = *FItems[I];
    Store.WriteBool(Section, Key("Enabled-", I), G.Enabled);
    Store.WriteString(Section, Key("Name-", I), G.Name);
    Store.WriteString(Section, Key("MAC-", I), G.MAC);
    Store.WriteDate(Section, Key("LastUse-", I), G.LastUse);
  }
}

std::string FormatMACAddress(const std::vector<uint8_t>& Bytes) {
  std::string Text;
  // Room for two digits and the terminating zero that snprintf adds.
  char Hex[4];
  for (size_t I = 0; I < Bytes.size(); ++I) {
    std::snprintf(Hex, sizeof Hex, "%02X", Bytes[I]);
    if (I > 0) Text += '-';
    Text += Hex;
  }
  return Text;
}

bool GetMACAddress(uint32_t Addr, std::string& MACText, const IIPHelper& Helper) {
  MACText.clear();
  std::vector<uint8_t> Bytes;
  if (!Helper.SendArp(Addr, Bytes)) return false;
  MACText = FormatMACAddress(Bytes);
  return true;
}

bool GetDefaultGateway(uint32_t& Addr, std::string& MACText, const IIPHelper& Helper) {
  MACText.clear();
  try {
    std::vector<TIPv4AdapterRow> Rows;
    if (!Helper.ReadIPv4Adapters(Rows)) return false;
    // Adapters are not filtered by state: the first gateway that answers wins.
    for (const TIPv4AdapterRow& Row : Rows)
      for (const std::string& Gateway : Row.Gateways) {
        const uint32_t V4 = StrToIPv4(Gateway);
        if (V4 == 0) continue;
        // Set before the ARP request, so a failed search leaves the last gateway tried here, while
        // MACText is emptied on each failing path.
        Addr = V4;
        if (GetMACAddress(V4, MACText, Helper) && !MACText.empty()) return true;
      }
    MACText.clear();
    return false;
  } catch (...) {
    MACText.clear();
    return false;
  }
}
