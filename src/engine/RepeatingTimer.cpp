#include "engine/RepeatingTimer.h"

#include "common/Barrier.h"

void TRepeatingTimer::Fire() noexcept {
  // A copy, so that a handler that frees its own timer still runs to its end.
  const std::function<void()> Handler = FOnTimer;
  if (Handler) RunGuarded(Handler);
}
