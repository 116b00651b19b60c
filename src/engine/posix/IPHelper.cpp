#include "engine/IPHelper.h"

namespace {
class TNoIPHelper : public IIPHelper {
public:
  bool ReadIPv4Adapters(std::vector<TIPv4AdapterRow>& Rows) const override { Rows.clear(); return false; }
  bool ReadIPv6Adapters(std::vector<TIPv6AdapterRow>& Rows) const override { Rows.clear(); return false; }
  bool SendArp(uint32_t, std::vector<uint8_t>& HWAddr) const override { HWAddr.clear(); return false; }
};
}  // namespace

const IIPHelper& SystemIPHelper() {
  static const TNoIPHelper Helper;
  return Helper;
}
