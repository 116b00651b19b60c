/*
 * Reads the user name of the calling thread; on failure Name is left unchanged.
 */
#include <windows.h>

#include <string>

#include "common/win32/Wide.h"
#include "engine/SharedRoutines.h"

bool SystemUserName(std::string& Name) {
  wchar_t Buf[65];
  DWORD Size = 65;
  if (!GetUserNameW(Buf, &Size)) return false;
  Name = FromWide(Buf);  // up to the first null
  return true;
}
