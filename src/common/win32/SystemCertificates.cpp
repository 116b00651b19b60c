/*
 * Copies every certificate in the Windows ROOT store out as its encoded bytes.
 */
#include <windows.h>
#include <wincrypt.h>

#include "common/SystemCertificates.h"

std::vector<std::string> SystemRootCertificates() {
  std::vector<std::string> Result;
  const HCERTSTORE Store = CertOpenSystemStoreW(0, L"ROOT");
  if (!Store) return Result;
  // Each call frees the context passed in, so the loop releases nothing itself.
  for (PCCERT_CONTEXT C = CertEnumCertificatesInStore(Store, nullptr); C;
       C = CertEnumCertificatesInStore(Store, C))
    Result.emplace_back(reinterpret_cast<const char*>(C->pbCertEncoded), C->cbCertEncoded);
  CertCloseStore(Store, 0);
  return Result;
}
