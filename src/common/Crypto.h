#pragma once
// The one initialisation of the crypto library, before its first use on any thread, and the few
// primitives the program needs of it over byte strings.
#include <cstddef>
#include <string>

void InitCrypto();

enum THashAlgorithm { haMD5, haSHA1 };
// Digest length in bytes: 16 or 20.
size_t HashLength(THashAlgorithm Algorithm);
std::string HashBytes(THashAlgorithm Algorithm, const std::string& Data);
std::string HmacBytes(THashAlgorithm Algorithm, const std::string& Key, const std::string& Data);

// Block ciphers in the modes SNMP privacy uses; CBC data must be whole blocks, CFB any length.
enum TCipherMode { cmDESCBC, cm3DESCBC, cmAES128CFB };
std::string EncryptBytes(TCipherMode Mode, const std::string& Key, const std::string& IV, const std::string& Data);
std::string DecryptBytes(TCipherMode Mode, const std::string& Key, const std::string& IV, const std::string& Data);

// Unpredictable bytes (nonces, salts).
std::string RandomBytes(size_t Count);
