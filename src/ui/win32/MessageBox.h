#pragma once
// Message boxes by the program's caption rule (ui/Dialogs.h).
#include <windows.h>

#include <string>

#include "ui/Dialogs.h"

// Buttons are MB_OK, MB_YESNO, ...; returns IDOK, IDYES, ...
int ShowMessageBox(HWND Owner, const std::string& Text, TMsgDlgType Type, UINT Buttons = MB_OK);
