// Hot keys between the stored shortcut values and the system's hot-key control.
#include <gtest/gtest.h>

#include "ui/ShortCut.h"

namespace {

TEST(ShortCut, ModifiersMoveBetweenTheTwoFormsAndBack) {
  struct TCase {
    uint16_t HotKey, ShortCut;
  };
  const TCase Cases[] = {
      {0, 0},
      {'G', 'G'},
      {0x0100 | 'A', scShift | 'A'},
      {0x0200 | 'C', scCtrl | 'C'},
      {0x0400 | 'X', scAlt | 'X'},
      {0x0600 | 'G', scCtrl | scAlt | 'G'},
      {0x0700 | 0x7B, scShift | scCtrl | scAlt | 0x7B},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(ShortCutFromHotKeyValue(C.HotKey), C.ShortCut) << C.HotKey;
    EXPECT_EQ(HotKeyValueFromShortCut(C.ShortCut), C.HotKey) << C.ShortCut;
  }
}

TEST(ShortCut, TheExtendedKeyFlagIsDroppedAndModifiersAloneAreNoKey) {
  EXPECT_EQ(ShortCutFromHotKeyValue(0x0A00 | 0x2E), scCtrl | 0x2E);  // Ctrl+Delete on the extended block
  EXPECT_EQ(ShortCutFromHotKeyValue(0x0200), 0);
  EXPECT_EQ(HotKeyValueFromShortCut(scCtrl | scAlt), 0);
}

}  // namespace
