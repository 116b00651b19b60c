/*
 * Shows message boxes with no owner window; MB_TASKMODAL disables the thread's other top-level
 * windows until the user answers.
 */
#include <windows.h>

#include "common/win32/Wide.h"
#include "platform/MessageBox.h"

void ShowWarningBox(const std::string& Text) {
  MessageBoxW(nullptr, ToWide(Text).c_str(), L"Warning", MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}

void ShowErrorBox(const std::string& Text) {
  MessageBoxW(nullptr, ToWide(Text).c_str(), L"Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}
