#include "platform/Screen.h"

// The host has no desktop: one monitor of the default size.
TScreenInfo SystemScreenInfo() { return TScreenInfo{}; }
