#include "engine/RepeatingTimer.h"

// No message loop here: the timer exists but never fires by itself.
TRepeatingTimer::TRepeatingTimer(uint32_t, std::function<void()> OnTimer) : FOnTimer(std::move(OnTimer)) {}

TRepeatingTimer::~TRepeatingTimer() = default;
