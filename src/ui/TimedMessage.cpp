#include "ui/TimedMessage.h"

#include <algorithm>
#include <limits>

#include "common/Language.h"
#include "ui/PowerActions.h"

TTimedCountdown::TTimedCountdown(int32_t Seconds)
    : FRemaining(Seconds == std::numeric_limits<int32_t>::max() ? Seconds : Seconds + 1) {}

bool TTimedCountdown::Tick() {
  if (FRemaining > std::numeric_limits<int32_t>::min()) --FRemaining;
  // A count created at or below zero acts at its first tick instead of never.
  if (FDue || FRemaining > 0) return false;
  FDue = true;
  return true;
}

std::string TTimedCountdown::OkCaption() const {
  return Format("&%s (%d %s)", Translate("OK"), FRemaining, Translate("s"));
}

void RunShutdownAction(int ShutdownType) noexcept {
  try {
    PowerControl().Run(PowerActionOfShutdownType(ShutdownType));
  } catch (...) {
  }
}
