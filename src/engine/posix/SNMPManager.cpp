// The host has no system SNMP manager: no session opens, identifiers are read as dotted text.
#include "engine/SNMPManager.h"

namespace {

class THostManager : public ISNMPManager {
public:
  std::unique_ptr<ISNMPSession> Open(const std::string&, const std::string&, int32_t, int32_t) override {
    return nullptr;
  }
  bool StrToOid(const std::string& Text, TSNMPOid& Oid) override { return ParseDottedOid(Text, Oid); }
};

}  // namespace

ISNMPManager& SystemSNMPManager() {
  // Never destroyed: a worker left behind at the exit may still hold it.
  static THostManager* const Manager = new THostManager;
  return *Manager;
}
