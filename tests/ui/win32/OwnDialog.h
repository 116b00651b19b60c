#pragma once
// The visible dialog box (a message box, say) of this process, or none.
#include <windows.h>

#include <cwchar>

inline BOOL CALLBACK TakeOwnVisibleDialog(HWND W, LPARAM P) {
  DWORD Pid = 0;
  GetWindowThreadProcessId(W, &Pid);
  wchar_t Class[16] = {};
  GetClassNameW(W, Class, 16);
  if (Pid == GetCurrentProcessId() && std::wcscmp(Class, L"#32770") == 0 && IsWindowVisible(W)) {
    *reinterpret_cast<HWND*>(P) = W;
    return FALSE;
  }
  return TRUE;
}

inline HWND FindOwnDialog() {
  HWND Found = nullptr;
  EnumWindows(TakeOwnVisibleDialog, reinterpret_cast<LPARAM>(&Found));
  return Found;
}
