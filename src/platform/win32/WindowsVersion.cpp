/*
 * Asks ntdll's RtlGetVersion for the version once and keeps the answer for the life of the
 * process. When the query fails the version stays 0.0.0, so a check for any real version answers
 * false.
 */
#include "platform/win32/WindowsVersion.h"

#include <windows.h>

namespace {
// RtlGetVersion's record; declared here since ntdll's headers are not part of the SDK we use.
struct TOSVersionInfo {
  ULONG Size, Major, Minor, Build, Platform;
  WCHAR ServicePack[128];
};
using TRtlGetVersion = LONG(WINAPI*)(TOSVersionInfo*);
}  // namespace

TWindowsVersion GetWindowsVersion() {
  static const TWindowsVersion V = [] {
    TWindowsVersion R;
    TOSVersionInfo Info{};
    Info.Size = sizeof Info;
    const auto Get = reinterpret_cast<TRtlGetVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    if (Get && Get(&Info) == 0) R = {Info.Major, Info.Minor, Info.Build};
    return R;
  }();
  return V;
}

bool IsWindowsVersionAtLeast(uint32_t Major, uint32_t Minor) {
  const TWindowsVersion V = GetWindowsVersion();
  // The minor number counts only when the majors are equal: 10.0 satisfies 6.1 although 0 is below
  // 1.
  return V.Major > Major || (V.Major == Major && V.Minor >= Minor);
}
