/*
 * Turns SNMPv3 passwords into keys bound to one engine, and uses those keys to authenticate
 * messages and encrypt scoped PDUs. A password is stretched and hashed, then hashed again with the
 * engine identifier; the privacy key may be extended further. Encryption and decryption split that
 * key in the same way and rebuild the same IV from the boots, time and privacy parameters, so both
 * sides must use the values carried in the message.
 */
#include "engine/SNMPUsm.h"

#include "engine/SNMPQuery.h"

namespace {

// Fills from the last byte backwards and drops bits that do not fit: 258 in 4 bytes gives 00 00 01
// 02.
std::string BigEndian(uint64_t V, size_t Bytes) {
  std::string R(Bytes, '\0');
  for (size_t I = Bytes; I-- > 0; V >>= 8) R[I] = static_cast<char>(V & 0xFF);
  return R;
}

// DES and 3DES: the key's tail (past the cipher key) is the pre-IV, mixed with the 8-byte salt.
std::string CbcIV(const std::string& PreIV, const std::string& Salt) {
  std::string IV(8, '\0');
  for (size_t I = 0; I < 8; ++I) IV[I] = static_cast<char>(PreIV[I] ^ Salt[I]);
  return IV;
}

struct TCipherParts {
  TCipherMode Mode;
  std::string Key, PreIV;
};

TCipherParts Parts(TSNMPPrivMode Mode, const std::string& LocalKey) {
  // The local key must hold 16 bytes for DES (8 of key, 8 of pre-IV), 32 for 3DES (24 and 8) and
  // 16 for AES, which has no pre-IV.
  const size_t KeyLen = Mode == pmDES ? 8 : Mode == pm3DES ? 24 : 16;
  if (LocalKey.size() < KeyLen + (Mode == pmAES ? 0 : 8)) throw ESNMPException("Privacy key too short");
  if (Mode == pmAES) return {cmAES128CFB, LocalKey.substr(0, 16), {}};
  return {Mode == pmDES ? cmDESCBC : cm3DESCBC, LocalKey.substr(0, KeyLen), LocalKey.substr(KeyLen, 8)};
}

}  // namespace

std::string PasswordToKey(THashAlgorithm Hash, const std::string& Password) {
  // An empty password would never fill the buffer, and the loop below would not end.
  if (Password.empty()) throw ESNMPException("Empty SNMPv3 password");
  constexpr size_t Total = 1048576;
  std::string Stretched;
  Stretched.reserve(Total);
  while (Stretched.size() < Total) Stretched += Password;
  // Cuts the last repetition to fit: a 10-character password goes in 104857 times whole, then its
  // first 6 characters.
  Stretched.resize(Total);
  return HashBytes(Hash, Stretched);
}

std::string LocalizeKey(THashAlgorithm Hash, const std::string& Key, const std::string& EngineID) {
  // With the engine identifier hashed in, one password yields a different key on each agent.
  return HashBytes(Hash, Key + EngineID + Key);
}

std::string LocalizedPrivKey(THashAlgorithm Hash, TSNMPPrivMode Mode, const std::string& Password,
                             const std::string& EngineID) {
  std::string Key = LocalizeKey(Hash, PasswordToKey(Hash, Password), EngineID);
  // 3DES needs 32 bytes: each further block is the last one taken as a password and localised.
  std::string Last = Key;
  // MD5 reaches 32 bytes with one extra 16-byte block; SHA-1 gets 40 from two blocks of 20, of
  // which Parts uses the first 32.
  while (Mode == pm3DES && Key.size() < 32) {
    Last = LocalizeKey(Hash, PasswordToKey(Hash, Last), EngineID);
    Key += Last;
  }
  return Key;
}

std::string AuthenticationCode(THashAlgorithm Hash, const std::string& LocalKey, const std::string& Message) {
  return HmacBytes(Hash, LocalKey, Message).substr(0, 12);
}

std::string EncryptScopedData(TSNMPPrivMode Mode, const std::string& LocalKey, int32_t Boots, int32_t Time,
                              uint64_t Salt, const std::string& Plain, std::string& PrivParams) {
  const TCipherParts P = Parts(Mode, LocalKey);
  if (Mode == pmAES) {
    PrivParams = BigEndian(Salt, 8);
    // 4 bytes of boots, 4 of time and the 8-byte salt make the 16-byte AES IV. Only the salt goes
    // into PrivParams, as the message carries the other two already.
    const std::string IV = BigEndian(static_cast<uint32_t>(Boots), 4) + BigEndian(static_cast<uint32_t>(Time), 4) + PrivParams;
    return EncryptBytes(P.Mode, P.Key, IV, Plain);
  }
  PrivParams = BigEndian(static_cast<uint32_t>(Boots), 4) + BigEndian(Salt & 0xFFFFFFFFu, 4);
  std::string Padded = Plain;
  // CBC needs whole 8-byte blocks: 20 bytes grow to 24, while 24 stay as they are.
  Padded.resize((Plain.size() + 7) / 8 * 8, '\0');
  return EncryptBytes(P.Mode, P.Key, CbcIV(P.PreIV, PrivParams), Padded);
}

std::string DecryptScopedData(TSNMPPrivMode Mode, const std::string& LocalKey, int32_t Boots, int32_t Time,
                              const std::string& PrivParams, const std::string& Cipher) {
  // CbcIV reads 8 bytes of salt and the AES IV needs exactly 8 here, so other lengths stop before
  // use.
  if (PrivParams.size() != 8) throw ESNMPException("Invalid SNMPv3 privacy parameters");
  const TCipherParts P = Parts(Mode, LocalKey);
  if (Mode == pmAES) {
    const std::string IV = BigEndian(static_cast<uint32_t>(Boots), 4) + BigEndian(static_cast<uint32_t>(Time), 4) + PrivParams;
    return DecryptBytes(P.Mode, P.Key, IV, Cipher);
  }
  // Applies to the CBC ciphers alone; AES in CFB mode takes data of any length.
  if (Cipher.size() % 8 != 0) throw ESNMPException("Invalid SNMPv3 encrypted data");
  return DecryptBytes(P.Mode, P.Key, CbcIV(P.PreIV, PrivParams), Cipher);
}
