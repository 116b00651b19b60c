/*
 * Turns the settings password into a salted PBKDF2-SHA256 text and checks a password against it.
 * The text holds the prefix, the iteration count, the salt and the hash, separated by "$", so
 * CheckSettingsPassword can repeat the same derivation from the stored values. A stored value that
 * Parse does not accept is compared with the password as it stands.
 */
#include "engine/PasswordHash.h"

#include <gcrypt.h>

#include <charconv>
#include <vector>

#include "common/Base64.h"
#include "common/Crypto.h"
#include "common/Exceptions.h"

namespace {

constexpr char Prefix[] = "$pbkdf2-sha256$";
constexpr size_t SaltBytes = 16, HashBytes = 32;

std::string Derive(const std::string& Password, const std::string& Salt, int Iterations) {
  InitCrypto();
  std::string Key(HashBytes, '\0');
  if (gcry_kdf_derive(Password.data(), Password.size(), GCRY_KDF_PBKDF2, GCRY_MD_SHA256, Salt.data(), Salt.size(),
                      static_cast<unsigned long>(Iterations), Key.size(), Key.data()) != 0)
    throw Exception("The password could not be hashed");
  return Key;
}

bool SameBytes(const std::string& A, const std::string& B) {
  // A length difference is recorded here, since the loop covers only the common part; differences
  // are gathered in D instead of ending the loop at the first one.
  unsigned char D = A.size() == B.size() ? 0 : 1;
  for (size_t I = 0; I < A.size() && I < B.size(); ++I) D |= static_cast<unsigned char>(A[I] ^ B[I]);
  return D == 0;
}

struct THashParts {
  int Iterations = 0;
  std::string Salt, Hash;
};

bool Parse(const std::string& Stored, THashParts& P) {
  const std::string Head = Prefix;
  if (Stored.compare(0, Head.size(), Head) != 0) return false;
  // Without the test, npos + 1 would wrap to 0 and the second search would find the "$" of the
  // prefix.
  const size_t A = Head.size(), B = Stored.find('$', A), C = B == std::string::npos ? B : Stored.find('$', B + 1);
  if (C == std::string::npos) return false;
  auto R = std::from_chars(Stored.data() + A, Stored.data() + B, P.Iterations);
  // The whole field must be the number: for "12x" parsing stops before the "x" and the text is
  // refused. The upper bound limits how long a check can take.
  if (R.ec != std::errc() || R.ptr != Stored.data() + B || P.Iterations < 1 || P.Iterations > 10000000) return false;
  auto Salt = DecodeBase64(Stored.substr(B + 1, C - B - 1));
  auto Hash = DecodeBase64(Stored.substr(C + 1));
  if (!Salt || !Hash || Salt->empty() || Hash->size() != HashBytes) return false;
  P.Salt = *Salt;
  P.Hash = *Hash;
  return true;
}

}  // namespace

std::string HashSettingsPassword(const std::string& Password, int Iterations) {
  InitCrypto();
  std::string Salt(SaltBytes, '\0');
  gcry_randomize(Salt.data(), Salt.size(), GCRY_STRONG_RANDOM);
  return Prefix + std::to_string(Iterations) + "$" + EncodeBase64(Salt) + "$" +
         EncodeBase64(Derive(Password, Salt, Iterations));
}

bool IsPasswordHash(const std::string& Stored) {
  THashParts P;
  return Parse(Stored, P);
}

bool CheckSettingsPassword(const std::string& Stored, const std::string& Password) {
  THashParts P;
  if (!Parse(Stored, P)) return SameBytes(Stored, Password);
  return SameBytes(Derive(Password, P.Salt, P.Iterations), P.Hash);
}
