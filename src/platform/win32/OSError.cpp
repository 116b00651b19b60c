/*
 * Turns Win32 error codes into text, and raises the calling thread's last error as an exception
 * carrying both code and text.
 */
#include <windows.h>

#include "common/Exceptions.h"
#include "common/win32/Wide.h"
#include "platform/win32/OSError.h"

std::string SysErrorMessage(uint32_t ErrorCode) {
  wchar_t* Buf = nullptr;
  const DWORD N = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, ErrorCode, 0, reinterpret_cast<LPWSTR>(&Buf), 0, nullptr);
  std::string Text;
  if (N && Buf) {
    Text = FromWide(std::wstring_view(Buf, N));
    // System messages usually end in a line break, which is cut off here.
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r' || Text.back() == ' '))
      Text.pop_back();
  }
  if (Buf) LocalFree(Buf);
  return Text.empty() ? "System error. Code: " + std::to_string(ErrorCode) : Text;
}

void RaiseLastOSError() {
  // Read first, because the calls that build the message may overwrite the thread's last error.
  const DWORD Code = GetLastError();
  throw EOSError(Code, SysErrorMessage(Code));
}
