// The host has no per-user data protection: a stand-in that keeps the protected form distinct from
// the clear text and recognisable, for the tests of the stores. It protects nothing.
#include "engine/DataProtection.h"

namespace {
constexpr char Tag[] = "HOSTDP";

class THostProtector : public IDataProtector {
public:
  std::string Protect(const std::string& Clear) override {
    std::string R = Tag;
    for (char C : Clear) R += static_cast<char>(C ^ 0x5A);
    return R;
  }
  std::optional<std::string> Unprotect(const std::string& Protected) override {
    if (Protected.compare(0, sizeof Tag - 1, Tag) != 0) return std::nullopt;
    std::string R;
    for (char C : Protected.substr(sizeof Tag - 1)) R += static_cast<char>(C ^ 0x5A);
    return R;
  }
};
}  // namespace

IDataProtector& SystemDataProtector() {
  static THostProtector P;
  return P;
}
