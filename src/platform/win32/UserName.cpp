/*
 * Fetches the user name into a fixed buffer, and leaves Name untouched on failure.
 */
#include <windows.h>

#include "common/win32/Wide.h"
#include "platform/UserName.h"

bool SystemUserName(std::string& Name) {
  wchar_t Buf[65];
  DWORD Size = 65;
  if (!GetUserNameW(Buf, &Size)) return false;
  Name = FromWide(std::wstring_view(Buf, wcsnlen(Buf, 65)));
  return true;
}
