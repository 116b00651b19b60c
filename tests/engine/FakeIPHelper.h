#pragma once
// Adapter tables and ARP answers that a test writes by hand.
#include <map>

#include "engine/IPHelper.h"

class TFakeIPHelper : public IIPHelper {
public:
  bool ReadIPv4Adapters(std::vector<TIPv4AdapterRow>& Rows) const override {
    Rows = IPv4;
    return IPv4Readable;
  }
  bool ReadIPv6Adapters(std::vector<TIPv6AdapterRow>& Rows) const override {
    Rows = IPv6;
    return IPv6Readable;
  }
  bool SendArp(uint32_t Addr, std::vector<uint8_t>& HWAddr) const override {
    ArpAsked.push_back(Addr);
    const auto It = Arp.find(Addr);
    if (It == Arp.end()) return false;
    HWAddr = It->second;
    return true;
  }

  std::vector<TIPv4AdapterRow> IPv4;
  std::vector<TIPv6AdapterRow> IPv6;
  bool IPv4Readable = true, IPv6Readable = true;
  std::map<uint32_t, std::vector<uint8_t>> Arp;  // who answers, with what
  mutable std::vector<uint32_t> ArpAsked;
};
