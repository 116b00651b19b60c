#include "ui/PowerActions.h"

#include "common/Exceptions.h"

namespace {
// The host build never acts on the machine it runs on.
class THostPowerControl : public IPowerControl {
public:
  void Run(TPowerAction) override { throw Exception("Power actions are not available here"); }
};
}  // namespace

IPowerControl& SystemPowerControl() {
  static THostPowerControl P;
  return P;
}
