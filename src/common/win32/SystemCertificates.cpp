#include <windows.h>
#include <wincrypt.h>

#include "common/SystemCertificates.h"
#include "common/win32/ProcBinding.h"

std::vector<std::string> SystemRootCertificates() {
  static const auto OpenStore =
      SystemProc<decltype(&CertOpenSystemStoreW)>(L"crypt32.dll", "CertOpenSystemStoreW");
  static const auto CertEnum =
      SystemProc<decltype(&CertEnumCertificatesInStore)>(L"crypt32.dll", "CertEnumCertificatesInStore");
  static const auto CertClose = SystemProc<decltype(&CertCloseStore)>(L"crypt32.dll", "CertCloseStore");
  std::vector<std::string> Result;
  const HCERTSTORE Store = OpenStore(0, L"ROOT");
  if (!Store) return Result;
  for (PCCERT_CONTEXT C = CertEnum(Store, nullptr); C; C = CertEnum(Store, C))
    Result.emplace_back(reinterpret_cast<const char*>(C->pbCertEncoded), C->cbCertEncoded);
  CertClose(Store, 0);
  return Result;
}
