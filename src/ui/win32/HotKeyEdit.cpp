/*
 * Keeps the shortcut in the system hot-key control itself: reads and writes convert between its
 * HKM_ value and the program's shortcut value, and EN_CHANGE runs OnChange.
 */
#include "ui/win32/HotKeyEdit.h"

#include "ui/ShortCut.h"

void THotKeyEdit::Create(HWND Parent, int X, int Y, int Width, int Height) {
  CreateHandle(Parent, HOTKEY_CLASSW, WS_TABSTOP, WS_EX_CLIENTEDGE, X, Y, Width, Height, "");
}

uint16_t THotKeyEdit::ShortCut() const {
  return ShortCutFromHotKeyValue(static_cast<uint16_t>(SendMessageW(Handle(), HKM_GETHOTKEY, 0, 0)));
}

void THotKeyEdit::SetShortCut(uint16_t Value) { SendMessageW(Handle(), HKM_SETHOTKEY, HotKeyValueFromShortCut(Value), 0); }

void THotKeyEdit::Command(WORD Code) {
  if (Code == EN_CHANGE && OnChange) OnChange();
}
