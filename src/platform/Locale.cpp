/*
 * Selects the installed locale or the system's, and refreshes the system's formats when Windows
 * reports a settings change.
 */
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

bool RefreshLocaleOnSettingChange(std::string_view Area) {
  // Setting bit 0x20 folds ASCII case, so "INTL" and "Intl" match as well.
  const bool Intl = Area.size() == 4 && (Area[0] | 0x20) == 'i' && (Area[1] | 0x20) == 'n' &&
                    (Area[2] | 0x20) == 't' && (Area[3] | 0x20) == 'l';
  if (!Area.empty() && !Intl) return false;
  SystemLocale().Refresh();
  return true;
}
