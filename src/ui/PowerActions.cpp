/*
 * Converts a stored number into a power action and hands out the control that runs it, with an
 * atomic pointer deciding between override and system.
 */
#include "ui/PowerActions.h"

#include <atomic>

#include "common/Exceptions.h"

namespace {
std::atomic<IPowerControl*> Installed{nullptr};
}

TPowerAction PowerActionOfShutdownType(int ShutdownType) {
  TFX_ASSERT(ShutdownType >= paPowerOff && ShutdownType <= paRestart);
  return static_cast<TPowerAction>(ShutdownType);
}

IPowerControl& PowerControl() {
  IPowerControl* P = Installed.load();
  return P ? *P : SystemPowerControl();
}

void SetPowerControl(IPowerControl* Override) { Installed.store(Override); }
