/*
 * Answers the engine's network table queries from public vectors and flags that a test fills in,
 * without asking the system. Table reads hand out copies, so a test can change the script between
 * two reads. A flag set to false makes the matching read report failure, and ArpAsked records the
 * addresses that were looked up.
 */
#pragma once
// Adapter, interface and address tables and ARP answers that a test writes by hand.
#include <algorithm>
#include <map>
#include <string>

#include "common/Guid.h"
#include "engine/IPHelper.h"

// The interface methods are const, hence the mutable ArpAsked.
class TFakeIPHelper : public IIPHelper {
public:
  bool ReadIPv4Adapters(std::vector<TIPv4AdapterRow>& Rows) const override {
    // The rows are filled in even when the result is false, so a caller that ignores the result
    // would see them.
    Rows = IPv4;
    return IPv4Readable;
  }
  bool ReadIPv6Adapters(std::vector<TIPv6AdapterRow>& Rows) const override {
    Rows = IPv6;
    return IPv6Readable;
  }
  bool SendArp(uint32_t Addr, std::vector<uint8_t>& HWAddr) const override {
    // Recorded before the lookup, so unanswered requests are listed too.
    ArpAsked.push_back(Addr);
    const auto It = Arp.find(Addr);
    if (It == Arp.end()) return false;
    HWAddr = It->second;
    return true;
  }

  bool HasIfTable2() const override { return IfTable2Bound; }
  bool ReadIfTable2(std::vector<TIfRow2>& Rows) const override {
    // A failed read empties the caller's vector, leaving no rows from an earlier call.
    Rows = IfTable2Readable ? IfTable2 : std::vector<TIfRow2>();
    return IfTable2Readable;
  }
  bool ReadIfEntry2(const TGuid& Guid, TIfRow2& Row) const override {
    // Searches the table whatever IfTable2Readable says, so a test can fail the full read while
    // single entries still answer.
    const auto It = std::find_if(IfTable2.begin(), IfTable2.end(), [&](const TIfRow2& R) { return R.InterfaceGuid == Guid; });
    if (It == IfTable2.end()) return false;
    Row = *It;
    return true;
  }
  bool ReadIfTable(std::vector<TIfRow>& Rows) const override {
    Rows = IfTableReadable ? IfTable : std::vector<TIfRow>();
    return IfTableReadable;
  }
  bool ReadIfEntry(uint32_t Index, TIfRow& Row) const override {
    const auto It = std::find_if(IfTable.begin(), IfTable.end(), [&](const TIfRow& R) { return R.Index == Index; });
    if (It == IfTable.end()) return false;
    Row = *It;
    return true;
  }
  bool ReadInterfaceInfo(std::vector<TInterfaceMapItem>& Items) const override {
    Items = InterfaceMapReadable ? InterfaceMap : std::vector<TInterfaceMapItem>();
    return InterfaceMapReadable;
  }
  bool ReadIpAddrTable(std::vector<TIPAddrRow>& Rows) const override {
    Rows = IpAddrTable;
    return IpAddrTableReadable;
  }

  std::vector<TIPv4AdapterRow> IPv4;
  std::vector<TIPv6AdapterRow> IPv6;
  bool IPv4Readable = true, IPv6Readable = true;
  std::map<uint32_t, std::vector<uint8_t>> Arp;  // who answers, with what
  mutable std::vector<uint32_t> ArpAsked;

  bool IfTable2Bound = true, IfTable2Readable = true;
  std::vector<TIfRow2> IfTable2;
  bool IfTableReadable = true, InterfaceMapReadable = true, IpAddrTableReadable = true;
  std::vector<TIfRow> IfTable;
  std::vector<TInterfaceMapItem> InterfaceMap;
  std::vector<TIPAddrRow> IpAddrTable;
};

// A wired adapter that is up, as the newer interface table lists it ("eth" and its index unless named).
inline TIfRow2 FakeEthernetRow(uint32_t Index, const char* Guid, uint64_t In = 0, uint64_t Out = 0,
                               std::string Description = {}) {
  TIfRow2 R;
  R.InterfaceIndex = Index;
  R.Type = 6;
  R.Flags = IfFlagHardwareInterface;
  R.MediaType = 1;
  R.OperStatus = 1;
  // An empty description yields a name from the index, for example eth3 for index 3.
  R.Description = Description.empty() ? "eth" + std::to_string(Index) : std::move(Description);
  TryStringToGUID(Guid, R.InterfaceGuid);
  R.InOctets = In;
  R.OutOctets = Out;
  return R;
}
