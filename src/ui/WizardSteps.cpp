/*
 * Computes wizard navigation from the page index and count alone, keeping no state.
 */
#include "ui/WizardSteps.h"

#include <algorithm>

int WizardStepTarget(int PageIndex, int PageCount, TWizDirection Direction) {
  if (PageCount <= 0) return 0;
  const int Target = Direction == WzdBack ? PageIndex - 1 : PageIndex + 1;
  // On the last of 3 pages Next gives 3, clamped back to 2.
  return std::clamp(Target, 0, PageCount - 1);
}

TWizardButtonState WizardButtons(int PageIndex, int PageCount) {
  if (PageCount <= 0) return {false, false, true};
  return {PageIndex > 0, PageIndex < PageCount - 1, PageIndex == PageCount - 1};
}
