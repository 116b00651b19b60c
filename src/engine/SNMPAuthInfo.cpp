/*
 * Holds the process's SNMP credentials and converts their SNMPv3 part to and from one
 * colon-separated string. Writing quotes a field where needed, so that SplitFields gives back the
 * same text. Reading splits the whole string first, then checks and stores the fields in order,
 * returning as soon as the security level needs no more. ApplySNMPSettings fills the shared object
 * from the settings and SNMPAuthInfoCopy returns a snapshot of it, both under the same mutex.
 */
#include "engine/SNMPAuthInfo.h"

#include <vector>

#include "common/IniFile.h"
#include "engine/Settings.h"

namespace {

// A name's position in these three arrays is its stored number, so reordering them changes the
// meaning of SecurityLevel and Protocols. For example, "sha1" (1) with "aes" (2) is 1 * 3 + 2 = 5.
const char* const Levels[] = {"noAuthNoPriv", "authNoPriv", "authPriv"};
const char* const Hashes[] = {"md5", "sha1"};
const char* const Ciphers[] = {"des", "3des", "aes"};

template <size_t N> int IndexOf(const std::string& S, const char* const (&Names)[N]) {
  for (size_t I = 0; I < N; ++I)
    if (SameTextAscii(S, Names[I])) return static_cast<int>(I);
  return -1;
}

// Only a field with a colon or a quote is wrapped, and inner quotes are doubled: a:b"c becomes
// "a:b""c".
std::string Quoted(const std::string& Field) {
  if (Field.find_first_of(":\"") == std::string::npos) return Field;
  std::string R = "\"";
  for (const char C : Field) R += C == '"' ? std::string("\"\"") : std::string(1, C);
  return R + '"';
}

// There is at least one field, even for empty text, and a trailing colon adds an empty one. A
// quote left open takes the rest of the text, colons included, without an error.
std::vector<std::string> SplitFields(const std::string& Text) {
  std::vector<std::string> Fields(1);
  bool InQuotes = false;
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    if (InQuotes) {
      if (C != '"') Fields.back() += C;
      else if (I + 1 < Text.size() && Text[I + 1] == '"') Fields.back() += Text[++I];
      else InQuotes = false;
    } else if (C == '"') {
      InQuotes = true;
    } else if (C == ':') {
      Fields.emplace_back();
    } else {
      Fields.back() += C;
    }
  }
  return Fields;
}

[[noreturn]] void Fail(const char* Message) { throw EConnectionStringError(Message); }

}  // namespace

std::string TSNMPAuthInfo::GetConnectionString() const {
  // A level above 2 is written as noAuthNoPriv, which keeps the index inside Levels.
  const uint8_t Level = SecurityLevel <= 2 ? SecurityLevel : 0;
  std::string R = Quoted(UserName) + ':' + Levels[Level];
  // The remainder keeps the index inside Hashes. Protocols 5 gives 5 / 3 % 2 = 1, "sha1", and
  // below 5 % 3 = 2, "aes".
  if (Level >= 1) R += std::string(":") + Hashes[Protocols / 3 % 2] + ':' + Quoted(AuthPassword);
  if (Level == 2) R += std::string(":") + Ciphers[Protocols % 3] + ':' + Quoted(PrivPassword);
  return R;
}

void TSNMPAuthInfo::SetConnectionString(const std::string& Text) {
  const std::vector<std::string> F = SplitFields(Text);
  if (F.size() < 2) Fail("Insufficient arguments");
  UserName = F[0];
  const int Level = IndexOf(F[1], Levels);
  if (Level < 0) Fail("Incorrect security mode");
  SecurityLevel = static_cast<uint8_t>(Level);
  // Fields beyond those the level needs are ignored, and the stored hash, cipher and passwords
  // stay as they were.
  if (Level == 0) return;
  if (F.size() < 4) Fail("Insufficient arguments");
  const int Hash = IndexOf(F[2], Hashes);
  if (Hash < 0) Fail("Incorrect hash name");
  // Replaces the hash and keeps the cipher, since an authNoPriv string names none: 5 with "md5"
  // becomes 0 * 3 + 2 = 2.
  Protocols = static_cast<uint8_t>(Hash * 3 + Protocols % 3);
  AuthPassword = F[3];
  if (Level == 1) return;
  if (F.size() < 6) Fail("Insufficient arguments");
  const int Cipher = IndexOf(F[4], Ciphers);
  if (Cipher < 0) Fail("Incorrect cipher name");
  Protocols = static_cast<uint8_t>(Hash * 3 + Cipher);
  PrivPassword = F[5];
}

TSNMPAuthInfo SNMPAuthInfo;

// The mutex is created on first use, so it is ready even if another file's static initialiser asks
// for it.
std::mutex& SNMPAuthInfoLock() {
  static std::mutex Lock;
  return Lock;
}

TSNMPAuthInfo SNMPAuthInfoCopy() {
  std::lock_guard G(SNMPAuthInfoLock());
  // The returned copy is made before G is destroyed, so it is taken entirely under the lock.
  return SNMPAuthInfo;
}

void ApplySNMPSettings() {
  std::lock_guard G(SNMPAuthInfoLock());
  SNMPAuthInfo.Version = SNMPVersion;
  SNMPAuthInfo.Community = RouterCommunity;
  try {
    SNMPAuthInfo.SetConnectionString(RouterConnString);
  } catch (const EConnectionStringError&) {
    // A stored string that cannot be read keeps the rest of the credentials; the hidden options show
    // the error when the user edits it.
  }
}
