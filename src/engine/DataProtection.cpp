#include "engine/DataProtection.h"

#include <atomic>

#include "common/Base64.h"

namespace {
std::atomic<IDataProtector*> Current{nullptr};
}

// U+00A4 (currency sign) and a tag: text boxes of the program never put that sign before a secret,
// and the INI store keeps it as UTF-16.
const char ProtectedValueMarker[] = "\xC2\xA4" "DP1:";

IDataProtector& DataProtector() {
  IDataProtector* P = Current.load(std::memory_order_acquire);
  return P ? *P : SystemDataProtector();
}

void SetDataProtector(IDataProtector* Override) { Current.store(Override, std::memory_order_release); }

std::string ProtectForStore(const std::string& Clear) {
  if (Clear.empty()) return Clear;
  return ProtectedValueMarker + EncodeBase64(DataProtector().Protect(Clear));
}

std::optional<std::string> UnprotectFromStore(const std::string& Stored) {
  const std::string Marker = ProtectedValueMarker;
  if (Stored.compare(0, Marker.size(), Marker) != 0) return Stored;
  const auto Bytes = DecodeBase64(Stored.substr(Marker.size()));
  if (!Bytes) return std::nullopt;
  return DataProtector().Unprotect(*Bytes);
}
