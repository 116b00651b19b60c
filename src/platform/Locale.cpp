#include "platform/Locale.h"

#include <atomic>

namespace {
std::atomic<const ILocale*> CurrentLocale{nullptr};
}

const ILocale& Locale() {
  const ILocale* L = CurrentLocale.load(std::memory_order_acquire);
  return L ? *L : SystemLocale();
}

void SetLocale(const ILocale* Override) { CurrentLocale.store(Override, std::memory_order_release); }
