/*
 * Hands out the installed override's screens when there is one, and otherwise asks the system
 * afresh.
 */
#include "platform/Screen.h"

#include <atomic>

namespace {
std::atomic<const TScreenInfo*> Override{nullptr};
}

TScreenInfo ScreenInfo() {
  const TScreenInfo* S = Override.load(std::memory_order_acquire);
  return S ? *S : SystemScreenInfo();
}

void SetScreenInfo(const TScreenInfo* Value) { Override.store(Value, std::memory_order_release); }
