/*
 * Translates a hot key between the two layouts, leaving the key byte alone and moving each
 * modifier bit separately.
 */
#include "ui/ShortCut.h"

namespace {
constexpr uint16_t hkShift = 1, hkCtrl = 2, hkAlt = 4;
}

uint16_t ShortCutFromHotKeyValue(uint16_t HotKey) {
  const uint16_t Key = HotKey & 0xFF, Flags = HotKey >> 8;
  if (Key == 0) return 0;
  // The extended-key flag has no counterpart and is dropped: 0x0A41 becomes 0x4041.
  return Key | (Flags & hkShift ? scShift : 0) | (Flags & hkCtrl ? scCtrl : 0) | (Flags & hkAlt ? scAlt : 0);
}

uint16_t HotKeyValueFromShortCut(uint16_t ShortCut) {
  const uint16_t Key = ShortCut & 0xFF;
  if (Key == 0) return 0;
  const uint16_t Flags = (ShortCut & scShift ? hkShift : 0) | (ShortCut & scCtrl ? hkCtrl : 0) | (ShortCut & scAlt ? hkAlt : 0);
  return Key | static_cast<uint16_t>(Flags << 8);
}
