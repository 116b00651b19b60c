/*
 * Posts a message without parameters to the program's main window, found by its window class.
 */
#include <windows.h>

#include "common/win32/Wide.h"
#include "engine/MainWindowPost.h"
#include "engine/Shared.h"

void PostToMainWindowByClass(uint32_t Msg) {
  if (const HWND Window = FindWindowW(ToWide(GetMainWindowClassName()).c_str(), nullptr))
    PostMessageW(Window, Msg, 0, 0);
}
