/*
 * Answers every adapter, interface and ARP query with failure, through one shared object without
 * state. Calls that fill a list or a hardware address empty it first, so no rows of an earlier
 * call survive.
 */
#include "engine/IPHelper.h"

namespace {
class TNoIPHelper : public IIPHelper {
public:
  bool ReadIPv4Adapters(std::vector<TIPv4AdapterRow>& Rows) const override { Rows.clear(); return false; }
  bool ReadIPv6Adapters(std::vector<TIPv6AdapterRow>& Rows) const override { Rows.clear(); return false; }
  bool SendArp(uint32_t, std::vector<uint8_t>& HWAddr) const override { HWAddr.clear(); return false; }
  bool HasIfTable2() const override { return false; }
  bool ReadIfTable2(std::vector<TIfRow2>& Rows) const override { Rows.clear(); return false; }
  // The single-row reads leave the caller's row untouched, so after false it still holds whatever
  // was there before.
  bool ReadIfEntry2(const TGuid&, TIfRow2&) const override { return false; }
  bool ReadIfTable(std::vector<TIfRow>& Rows) const override { Rows.clear(); return false; }
  bool ReadIfEntry(uint32_t, TIfRow&) const override { return false; }
  bool ReadInterfaceInfo(std::vector<TInterfaceMapItem>& Items) const override { Items.clear(); return false; }
  bool ReadIpAddrTable(std::vector<TIPAddrRow>& Rows) const override { Rows.clear(); return false; }
};
}  // namespace

const IIPHelper& SystemIPHelper() {
  static const TNoIPHelper Helper;
  return Helper;
}
