#include <gtest/gtest.h>

#include "engine/AddressChangeWatch.h"

// Nothing changes the addresses during the test, so an armed watch has nothing to report.
TEST(AddressChangeWatchWin32, ArmedWatchReportsNothingWithoutAChange) {
  auto W = CreateSystemAddressChangeWatch();
  EXPECT_FALSE(W->IsArmed());
  EXPECT_FALSE(W->Completed());
  W->Arm();
  EXPECT_TRUE(W->IsArmed());  // the system has the call, though Wine never completes it
  EXPECT_FALSE(W->Completed());
  W->Rearm();
  EXPECT_FALSE(W->Completed());
}
