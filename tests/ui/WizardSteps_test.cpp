#include "ui/WizardSteps.h"

#include <gtest/gtest.h>

TEST(WizardSteps, StepsStayWithinThePagesAndTheButtonsFollow) {
  const struct {
    int Index, Count;
    int Back, Next;
    bool BackOn, NextOn, Ready;
  } Cases[] = {
      {0, 3, 0, 1, false, true, false},   // the first page: no way back
      {1, 3, 0, 2, true, true, false},
      {2, 3, 1, 2, true, false, true},    // the last page: Next stays, the bar is ready
      {0, 1, 0, 0, false, false, true},   // one page: both steps off
      {0, 0, 0, 0, false, false, true},   // no notebook
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Index << " of " << C.Count);
    EXPECT_EQ(WizardStepTarget(C.Index, C.Count, WzdBack), C.Back);
    EXPECT_EQ(WizardStepTarget(C.Index, C.Count, WzdNext), C.Next);
    const TWizardButtonState B = WizardButtons(C.Index, C.Count);
    EXPECT_EQ(B.BackEnabled, C.BackOn);
    EXPECT_EQ(B.NextEnabled, C.NextOn);
    EXPECT_EQ(B.Ready, C.Ready);
  }
}
