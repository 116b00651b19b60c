/*
 * Reads, writes and deletes one registry value under HKEY_LOCAL_MACHINE, and starts the system's
 * reg.exe with a request for elevation. The two functions at the end hand both to a TAutorun made
 * for a single call, which decides how they are used. Registry failures leave as EOSError, except
 * in the existence test, which answers false.
 */
#include "shell/win32/AutorunRegistry.h"

#include <windows.h>
#include <shellapi.h>

#include "common/Exceptions.h"
#include "common/win32/Wide.h"
#include "platform/Process.h"
#include "platform/win32/OSError.h"

namespace {

// Registry functions return their error code and do not set the last error, so the code is passed
// in.
[[noreturn]] void RaiseRegistryError(LSTATUS Code) {
  throw EOSError(static_cast<uint32_t>(Code), SysErrorMessage(static_cast<uint32_t>(Code)));
}

// An opened key, closed by its owner.
class TKey {
public:
  // A failed open is only remembered: ValueExists can ask Opened, while the writing methods get
  // the exception from Handle.
  TKey(const std::string& Path, REGSAM Access) {
    FStatus = RegOpenKeyExW(HKEY_LOCAL_MACHINE, ToWide(Path).c_str(), 0, Access, &FKey);
  }
  ~TKey() {
    if (FStatus == ERROR_SUCCESS) RegCloseKey(FKey);
  }
  // A copy would close the same handle twice.
  TKey(const TKey&) = delete;
  TKey& operator=(const TKey&) = delete;
  bool Opened() const { return FStatus == ERROR_SUCCESS; }
  // The open's failure as EOSError.
  HKEY Handle() const {
    if (!Opened()) RaiseRegistryError(FStatus);
    return FKey;
  }

private:
  HKEY FKey = nullptr;
  LSTATUS FStatus;
};

}  // namespace

bool TRegistryAutorunKey::ValueExists() {
  TKey Key(FKeyPath, KEY_READ);
  if (!Key.Opened()) return false;
  // Only the presence of the value is asked for; its type and data are not looked at.
  return RegQueryValueExW(Key.Handle(), ToWide(FValueName).c_str(), nullptr, nullptr, nullptr, nullptr) ==
         ERROR_SUCCESS;
}

void TRegistryAutorunKey::WriteValue(const std::string& Data) {
  TKey Key(FKeyPath, KEY_WRITE);
  const std::wstring W = ToWide(Data);
  // The size is in bytes and includes the closing null, as REG_SZ requires: two characters take (2
  // + 1) * 2 = 6 bytes.
  const LSTATUS S = RegSetValueExW(Key.Handle(), ToWide(FValueName).c_str(), 0, REG_SZ,
                                   reinterpret_cast<const BYTE*>(W.c_str()),
                                   static_cast<DWORD>((W.size() + 1) * sizeof(wchar_t)));
  if (S != ERROR_SUCCESS) RaiseRegistryError(S);
}

void TRegistryAutorunKey::DeleteValue() {
  TKey Key(FKeyPath, KEY_WRITE);
  const LSTATUS S = RegDeleteValueW(Key.Handle(), ToWide(FValueName).c_str());
  // A value that does not exist is an error here too.
  if (S != ERROR_SUCCESS) RaiseRegistryError(S);
}

uint32_t TShellRegElevation::RunRegElevated(const std::string& Parameters) {
  wchar_t Folder[MAX_PATH];
  const UINT N = GetSystemDirectoryW(Folder, MAX_PATH);
  // A buffer that is too small makes N the size needed, hence the upper test. The 0 returned lies
  // in the failure range of ShellExecuteW, whose successes are above 32.
  if (N == 0 || N >= MAX_PATH) return 0;
  const std::wstring Reg = std::wstring(Folder, N) + L"\\reg.exe";
  // Returns once reg.exe is started, without waiting, so the result says nothing about whether the
  // registry was changed.
  const HINSTANCE R = ShellExecuteW(nullptr, L"runas", Reg.c_str(), ToWide(Parameters).c_str(), nullptr, SW_HIDE);
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(R));
}

bool IsSystemAutorunEnabled() {
  TRegistryAutorunKey Key;
  TShellRegElevation Elevation;
  return TAutorun(Key, Elevation, ProgramPath(), nullptr).IsAutorunEnabled();
}

void SetSystemAutorun(bool Enable, const TAutorun::TShowError& ShowError) {
  TRegistryAutorunKey Key;
  TShellRegElevation Elevation;
  TAutorun(Key, Elevation, ProgramPath(), ShowError).SetAutorun(Enable);
}
