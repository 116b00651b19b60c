#include <windows.h>

#include "common/win32/Wide.h"
#include "platform/MessageBox.h"

void ShowWarningBox(const std::string& Text) {
  MessageBoxW(nullptr, ToWide(Text).c_str(), L"Warning", MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}
