#pragma once
// The user-based security of SNMPv3: keys from passwords localised to an engine, the 12-byte HMAC
// authentication and the DES, 3DES and AES privacy of the scoped PDU.
#include <cstdint>
#include <string>

#include "common/Crypto.h"

enum TSNMPPrivMode : uint8_t { pmDES, pm3DES, pmAES };

// The password stretched to a key (one megabyte of repeated password hashed); an empty password
// raises ESNMPException.
std::string PasswordToKey(THashAlgorithm Hash, const std::string& Password);
std::string LocalizeKey(THashAlgorithm Hash, const std::string& Key, const std::string& EngineID);
// The localised privacy key, extended to the length 3DES needs.
std::string LocalizedPrivKey(THashAlgorithm Hash, TSNMPPrivMode Mode, const std::string& Password,
                             const std::string& EngineID);

// The authentication parameters of a whole message whose own are 12 zero bytes.
std::string AuthenticationCode(THashAlgorithm Hash, const std::string& LocalKey, const std::string& Message);

// Encrypts a scoped PDU; Salt is the sender's counter. Sets PrivParams to what the receiver needs.
std::string EncryptScopedData(TSNMPPrivMode Mode, const std::string& LocalKey, int32_t Boots, int32_t Time,
                              uint64_t Salt, const std::string& Plain, std::string& PrivParams);
std::string DecryptScopedData(TSNMPPrivMode Mode, const std::string& LocalKey, int32_t Boots, int32_t Time,
                              const std::string& PrivParams, const std::string& Cipher);
