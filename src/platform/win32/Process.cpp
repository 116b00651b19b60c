/*
 * Asks Windows for the executable's path, and gives an empty string when the call fails.
 */
#include <windows.h>

#include "common/win32/Wide.h"
#include "platform/Process.h"

std::string ProgramPath() {
  std::wstring Buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD N = GetModuleFileNameW(nullptr, Buf.data(), static_cast<DWORD>(Buf.size()));
    if (N == 0) return {};
    // A result equal to the buffer size means the path was cut off.
    if (N < Buf.size()) return FromWide(std::wstring_view(Buf.data(), N));
    Buf.resize(Buf.size() * 2);  // long paths: grow until the name fits
  }
}
