/*
 * Wraps libgcrypt for hashes, HMAC, block ciphers and random bytes, all taken and returned as byte
 * strings. Every path into the library first runs InitCrypto, so callers need no set-up of their
 * own. Encryption and decryption share one routine that opens a fresh cipher handle per call, so
 * no cipher state carries over between calls. Failures it detects are raised as Exception.
 */
#include "common/Crypto.h"

#include <gcrypt.h>

#include <mutex>

#include "common/Exceptions.h"

void InitCrypto() {
  static std::once_flag Once;
  // Threads that arrive during the first call wait until it is complete. The order matters: the
  // version check initialises the library, and secure memory has to be switched off before
  // initialisation is declared finished.
  std::call_once(Once, [] {
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  });
}

namespace {

// Must choose the same algorithm as HashLength, which sizes the buffers and copies for the digest.
int MdAlgo(THashAlgorithm A) { return A == haMD5 ? GCRY_MD_MD5 : GCRY_MD_SHA1; }

// Owns one cipher handle.
class TCipher {
public:
  explicit TCipher(TCipherMode Mode) {
    InitCrypto();
    const int Algo = Mode == cmDESCBC ? GCRY_CIPHER_DES : Mode == cm3DESCBC ? GCRY_CIPHER_3DES : GCRY_CIPHER_AES128;
    const int CMode = Mode == cmAES128CFB ? GCRY_CIPHER_MODE_CFB : GCRY_CIPHER_MODE_CBC;
    // A throw here skips the destructor, which is right because no handle was opened.
    if (gcry_cipher_open(&FHandle, Algo, CMode, 0) != 0) throw Exception("The cipher is not available");
  }
  ~TCipher() { gcry_cipher_close(FHandle); }
  TCipher(const TCipher&) = delete;
  TCipher& operator=(const TCipher&) = delete;
  void Setup(const std::string& Key, const std::string& IV) {
    // DES keys with weak parity bits are still what a peer uses: no weak-key refusal wanted.
    const gcry_error_t E = gcry_cipher_setkey(FHandle, Key.data(), Key.size());
    if (E != 0 && gcry_err_code(E) != GPG_ERR_WEAK_KEY) throw Exception("Invalid cipher key");
    if (gcry_cipher_setiv(FHandle, IV.data(), IV.size()) != 0) throw Exception("Invalid cipher IV");
  }
  gcry_cipher_hd_t FHandle = nullptr;
};

std::string Crypt(bool Encrypt, TCipherMode Mode, const std::string& Key, const std::string& IV,
                  const std::string& Data) {
  // 8 is the block size of DES and 3DES. No padding is added or removed, so the output is as long
  // as the input: 20 bytes are refused for cmDESCBC but accepted for cmAES128CFB.
  if (Mode != cmAES128CFB && Data.size() % 8 != 0) throw Exception("Encrypted data is not whole blocks");
  TCipher C(Mode);
  C.Setup(Key, IV);
  std::string Out(Data.size(), '\0');
  const gcry_error_t E = Encrypt ? gcry_cipher_encrypt(C.FHandle, Out.data(), Out.size(), Data.data(), Data.size())
                                 : gcry_cipher_decrypt(C.FHandle, Out.data(), Out.size(), Data.data(), Data.size());
  if (E != 0) throw Exception("The data could not be encrypted or decrypted");
  return Out;
}

}  // namespace

size_t HashLength(THashAlgorithm A) { return A == haMD5 ? 16 : 20; }

std::string HashBytes(THashAlgorithm A, const std::string& Data) {
  InitCrypto();
  std::string Out(HashLength(A), '\0');
  gcry_md_hash_buffer(MdAlgo(A), Out.data(), Data.data(), Data.size());
  return Out;
}

std::string HmacBytes(THashAlgorithm A, const std::string& Key, const std::string& Data) {
  InitCrypto();
  gcry_md_hd_t H = nullptr;
  if (gcry_md_open(&H, MdAlgo(A), GCRY_MD_FLAG_HMAC) != 0) throw Exception("The hash is not available");
  std::string Out;
  if (gcry_md_setkey(H, Key.data(), Key.size()) == 0) {
    gcry_md_write(H, Data.data(), Data.size());
    const unsigned char* D = gcry_md_read(H, MdAlgo(A));
    // The digest belongs to the handle, so it is copied out before the handle is closed.
    Out.assign(reinterpret_cast<const char*>(D), HashLength(A));
  }
  gcry_md_close(H);
  // An empty Out can only mean that the key was refused. The throw waits until after the close so
  // that the handle is not leaked.
  if (Out.empty()) throw Exception("Invalid HMAC key");
  return Out;
}

std::string EncryptBytes(TCipherMode Mode, const std::string& Key, const std::string& IV, const std::string& Data) {
  return Crypt(true, Mode, Key, IV, Data);
}

std::string DecryptBytes(TCipherMode Mode, const std::string& Key, const std::string& IV, const std::string& Data) {
  return Crypt(false, Mode, Key, IV, Data);
}

std::string RandomBytes(size_t Count) {
  InitCrypto();
  std::string Out(Count, '\0');
  gcry_randomize(Out.data(), Out.size(), GCRY_STRONG_RANDOM);
  return Out;
}
