/*
 * Reads the fixed version block from the program's own file and returns its four numbers; a
 * failure at any step raises ECannotReadLocal.
 */
#include "shell/win32/ProgramVersion.h"

#include <windows.h>

#include <vector>

#include "common/win32/Wide.h"
#include "platform/Process.h"
#include "platform/win32/OSError.h"

TProgramVersion GetProgramVersion() {
  const std::wstring Path = ToWide(ProgramPath());
  DWORD Unused = 0;
  const DWORD Size = GetFileVersionInfoSizeW(Path.c_str(), &Unused);
  if (Size == 0) throw ECannotReadLocal(SysErrorMessage(GetLastError()));
  std::vector<BYTE> Block(Size);
  if (!GetFileVersionInfoW(Path.c_str(), 0, Size, Block.data()))
    throw ECannotReadLocal(SysErrorMessage(GetLastError()));
  VS_FIXEDFILEINFO* Info = nullptr;
  UINT Length = 0;
  // Info points into Block and is no copy, so Block must live until the numbers are read.
  if (!VerQueryValueW(Block.data(), L"\\", reinterpret_cast<void**>(&Info), &Length) || !Info ||
      Length < sizeof(VS_FIXEDFILEINFO))
    throw ECannotReadLocal(SysErrorMessage(ERROR_RESOURCE_TYPE_NOT_FOUND));
  // Each DWORD packs two numbers: 0x00020005 gives 2 and 5.
  return {HIWORD(Info->dwFileVersionMS), LOWORD(Info->dwFileVersionMS), HIWORD(Info->dwFileVersionLS),
          LOWORD(Info->dwFileVersionLS)};
}
