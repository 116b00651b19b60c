#include <windows.h>

#include "common/win32/Wide.h"
#include "platform/MessageBox.h"

// Error and warning boxes carry no caption of their own: the system writes its own, in its language.

void ShowWarningBox(const std::string& Text) {
  MessageBoxW(nullptr, ToWide(Text).c_str(), nullptr, MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}

void ShowErrorBox(const std::string& Text) {
  MessageBoxW(nullptr, ToWide(Text).c_str(), nullptr, MB_OK | MB_ICONERROR | MB_TASKMODAL);
}
