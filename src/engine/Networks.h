#pragma once
// The networks the computer has been attached to, known by the hardware address of their gateway,
// so that the user can decide per network whether its traffic is counted.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "engine/IPHelper.h"
#include "common/IniFile.h"

class TGatewayInfo {
public:
  TGatewayInfo(bool Enabled, std::string Name, std::string MAC, TDateTime LastUse)
      : Enabled(Enabled), Name(std::move(Name)), MAC(std::move(MAC)), LastUse(LastUse) {}
  // The network was current today.
  void Touch();

  bool Enabled;        // traffic on this network is counted
  std::string Name;    // the user's name for it
  std::string MAC;     // the gateway's hardware address text: the network's identity
  TDateTime LastUse;   // the day it was last current, without time of day
};

// An owning list. Used on the GUI thread only.
class TGatewayInfoList {
public:
  // Entries not current for this many days are forgotten at the next load.
  static constexpr int ForgetAfterDays = 30;

  size_t Count() const { return FItems.size(); }
  TGatewayInfo& Items(size_t Index) { return *FItems.at(Index); }
  const TGatewayInfo& Items(size_t Index) const { return *FItems.at(Index); }
  // The first entry with this MAC, ASCII letter case ignored; -1 when none.
  int IndexOf(const std::string& MAC) const;
  bool Contains(const std::string& MAC) const { return IndexOf(MAC) >= 0; }
  TGatewayInfo& Add(std::unique_ptr<TGatewayInfo> Item);
  void Delete(size_t Index);
  void Clear() { FItems.clear(); }

  // The "GWCache" section. Load drops entries last used ForgetAfterDays or more days from today;
  // a missing or unreadable date counts as today.
  void Load(TCustomIniFile& Store);
  void Save(TCustomIniFile& Store) const;

private:
  std::vector<std::unique_ptr<TGatewayInfo>> FItems;
};

extern TGatewayInfoList KnownNetworks;

// "00-1A-2B-3C-4D-5E": each byte in two upper-case hexadecimal digits, joined by "-".
std::string FormatMACAddress(const std::vector<uint8_t>& Bytes);
// ARP for Addr (network order); false and an empty text when nobody answers.
bool GetMACAddress(uint32_t Addr, std::string& MACText, const IIPHelper& Helper = SystemIPHelper());
// The first gateway of the IPv4 adapter table, in table order, that answers ARP. False when none
// does; Addr then holds the last gateway tried. Blocks while the requests are answered or time out.
bool GetDefaultGateway(uint32_t& Addr, std::string& MACText, const IIPHelper& Helper = SystemIPHelper());
