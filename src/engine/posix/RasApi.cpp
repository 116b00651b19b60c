// The host has no Remote Access Service: nothing is bound and nothing is ever connected.
#include "engine/RasApi.h"

namespace {
// Enumerations return 0 with no rows, while calls on one connection or entry return false.
class TNoRasApi : public IRasApi {
public:
  TRasBindings Bindings() const override { return {}; }
  // Rows is cleared so that a reused vector keeps no earlier connections; the last parameter is
  // left unwritten.
  uint32_t EnumConnections(uint32_t, std::vector<TRasConnectionRow>& Rows, uint32_t&) const override {
    Rows.clear();
    return 0;
  }
  bool GetStatistics(uint64_t, TRasStatistics&) const override { return false; }
  bool GetServerAddress(uint64_t, std::string&) const override { return false; }
  bool HangUp(uint64_t) const override { return false; }
  // Null means there is no watch, so a caller must test the pointer before using it.
  std::unique_ptr<IRasNotification> WatchConnections() const override { return nullptr; }
  uint32_t EnumEntries(uint32_t, std::vector<std::string>& Names, uint32_t&) const override {
    Names.clear();
    return 0;
  }
  bool EntryDialog(const std::string&) const override { return false; }
  bool DialDialog(const std::string&) const override { return false; }
};
}  // namespace

const IRasApi& SystemRasApi() {
  static TNoRasApi R;
  return R;
}
