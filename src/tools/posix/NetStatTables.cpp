/*
 * Supplies connection tables that report themselves unavailable and never yield a row; callers
 * share one object, created on first use.
 */
#include "tools/NetStatTables.h"

namespace {
class TNoNetStatTables : public INetStatTables {
public:
  bool Available() const override { return false; }
  bool HasTable(TNetStatTable) const override { return false; }
  bool Read(TNetStatTable, bool, std::vector<TNetStatRow>& Rows) const override {
    // Rows left by an earlier read are not kept.
    Rows.clear();
    return false;
  }
};
}  // namespace

std::shared_ptr<const INetStatTables> SystemNetStatTables() {
  static const auto Tables = std::make_shared<const TNoNetStatTables>();
  return Tables;
}
