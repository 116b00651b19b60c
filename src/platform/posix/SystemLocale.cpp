#include "platform/Locale.h"

// The host lane has no user locale of its own: it uses the defaults, so its output is stable.
ILocale& SystemLocale() {
  static TFixedLocale Instance;
  return Instance;
}
