/*
 * Hands out the installed clock, or the system's while none is set, through an atomic pointer.
 */
#include "platform/Clock.h"

#include <atomic>

namespace {
std::atomic<const IClock*> CurrentClock{nullptr};
}

const IClock& Clock() {
  const IClock* C = CurrentClock.load(std::memory_order_acquire);
  return C ? *C : SystemClock();
}

void SetClock(const IClock* Override) { CurrentClock.store(Override, std::memory_order_release); }
