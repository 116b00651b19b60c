/*
 * Encrypts and decrypts strings with the Windows data protection API, bound to the current user's
 * account, through one process-wide object. Protect raises when the system call fails, while
 * Unprotect returns nullopt, so a caller can handle data that no longer decrypts.
 */
#include "engine/DataProtection.h"

#include <windows.h>
#include <wincrypt.h>

#include "common/win32/ProcBinding.h"
#include "platform/win32/OSError.h"

namespace {

class TWin32Protector : public IDataProtector {
public:
  std::string Protect(const std::string& Clear) override {
    DATA_BLOB In{static_cast<DWORD>(Clear.size()), reinterpret_cast<BYTE*>(const_cast<char*>(Clear.data()))};
    DATA_BLOB Out{};
    static const auto CryptProtect = SystemProc<decltype(&CryptProtectData)>(L"crypt32.dll", "CryptProtectData");
    if (!CryptProtect(&In, L"Trafnix", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &Out))
      RaiseLastOSError();  // never store a secret unprotected
    // The blob is binary and may hold zero bytes, so its length is passed. The system allocated
    // it, and LocalFree must follow the copy.
    std::string R(reinterpret_cast<const char*>(Out.pbData), Out.cbData);
    LocalFree(Out.pbData);
    return R;
  }
  std::optional<std::string> Unprotect(const std::string& Protected) override {
    DATA_BLOB In{static_cast<DWORD>(Protected.size()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(Protected.data()))};
    DATA_BLOB Out{};
    static const auto CryptUnprotect =
        SystemProc<decltype(&CryptUnprotectData)>(L"crypt32.dll", "CryptUnprotectData");
    if (!CryptUnprotect(&In, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &Out))
      return std::nullopt;
    std::string R(reinterpret_cast<const char*>(Out.pbData), Out.cbData);
    // Wipes the clear text before the memory goes back to the heap; the returned copy is the
    // caller's to guard.
    SecureZeroMemory(Out.pbData, Out.cbData);
    LocalFree(Out.pbData);
    return R;
  }
};

}  // namespace

IDataProtector& SystemDataProtector() {
  static TWin32Protector P;
  return P;
}
