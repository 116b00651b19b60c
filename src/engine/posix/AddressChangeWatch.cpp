/*
 * Supplies an address-change watch that is never armed and never completes, so a caller that polls
 * it sees no change.
 */
#include "engine/AddressChangeWatch.h"

namespace {
class TNoAddressChangeWatch : public IAddressChangeWatch {
public:
  void Arm() override {}
  bool IsArmed() const override { return false; }
  bool Completed() override { return false; }
  void Rearm() override {}
};
}  // namespace

std::unique_ptr<IAddressChangeWatch> CreateSystemAddressChangeWatch() { return std::make_unique<TNoAddressChangeWatch>(); }
