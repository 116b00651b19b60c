#pragma once
// Hot keys as the settings keep them (the virtual key in the low byte, 0x2000 Shift, 0x4000 Ctrl,
// 0x8000 Alt; 0 none) and as the system's hot-key control gives them (the virtual key in the low
// byte, the modifier flags 1 Shift, 2 Ctrl, 4 Alt, 8 extended key in the high byte).
#include <cstdint>

enum : uint16_t { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000 };

uint16_t ShortCutFromHotKeyValue(uint16_t HotKey);
uint16_t HotKeyValueFromShortCut(uint16_t ShortCut);
