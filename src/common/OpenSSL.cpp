/*
 * Loads a pair of OpenSSL libraries at run time and fills a table of function pointers from them.
 * OpenSSL() runs Load once, Load walks Candidates in order, and BindAll resolves the functions and
 * initialises the library; the first pair to pass every step is used. A null result is kept as
 * well, so libraries installed later are not picked up until the program restarts.
 */
#include "common/OpenSSL.h"

#include <memory>
#include <mutex>
#include <string>

#include "common/DynamicLibrary.h"

namespace {

struct TLibraryNames {
  const char* Ssl;
  const char* Crypto;
  bool Legacy;
};

// Current names first; the legacy 1.0 builds are the fallback.
constexpr TLibraryNames Candidates[] = {
#if defined(_WIN64)
    {"libssl-3-x64.dll", "libcrypto-3-x64.dll", false},
    {"libssl-1_1-x64.dll", "libcrypto-1_1-x64.dll", false},
#elif defined(_WIN32)
    {"libssl-3.dll", "libcrypto-3.dll", false},
    {"libssl-1_1.dll", "libcrypto-1_1.dll", false},
#else
    {"libssl.so.3", "libcrypto.so.3", false},
#endif
#if defined(_WIN32)
    {"ssleay32.dll", "libeay32.dll", true},
    {"libssl32.dll", "libeay32.dll", true},
#endif
};

// Members are destroyed in reverse order, so Ssl goes before Crypto, which it depends on. The
// pointers in Api are usable only while both libraries stay loaded.
struct TLoadedOpenSSL {
  TDynamicLibrary Crypto, Ssl;
  TOpenSSLApi Api;
};

bool BindAll(TLoadedOpenSSL& L, bool Legacy) {
  TOpenSSLApi& A = L.Api;
  const TDynamicLibrary& S = L.Ssl;
  const TDynamicLibrary& C = L.Crypto;
  A.Legacy = Legacy;
  // The legacy SSLv23_client_method is stored in the TLS_client_method field, so callers use one
  // field for both generations. The initialiser of the other generation stays null.
  bool Ok = Legacy ? S.Bind("SSL_library_init", A.SSL_library_init) && S.Bind("SSLv23_client_method", A.TLS_client_method)
                   : S.Bind("OPENSSL_init_ssl", A.OPENSSL_init_ssl) && S.Bind("TLS_client_method", A.TLS_client_method);
  // The chain stops at the first missing function and leaves the later pointers null, so the table
  // may be used only after BindAll returns true.
  Ok = Ok && S.Bind("SSL_CTX_new", A.SSL_CTX_new) && S.Bind("SSL_CTX_free", A.SSL_CTX_free) &&
       S.Bind("SSL_CTX_ctrl", A.SSL_CTX_ctrl) && S.Bind("SSL_CTX_set_verify", A.SSL_CTX_set_verify) &&
       S.Bind("SSL_CTX_set_default_verify_paths", A.SSL_CTX_set_default_verify_paths) &&
       S.Bind("SSL_CTX_get_cert_store", A.SSL_CTX_get_cert_store) && S.Bind("SSL_new", A.SSL_new) &&
       S.Bind("SSL_free", A.SSL_free) && S.Bind("SSL_set_bio", A.SSL_set_bio) && S.Bind("SSL_connect", A.SSL_connect) &&
       S.Bind("SSL_read", A.SSL_read) && S.Bind("SSL_write", A.SSL_write) && S.Bind("SSL_shutdown", A.SSL_shutdown) &&
       S.Bind("SSL_get_error", A.SSL_get_error) && S.Bind("SSL_ctrl", A.SSL_ctrl) &&
       S.Bind("SSL_get0_param", A.SSL_get0_param) && S.Bind("SSL_get_verify_result", A.SSL_get_verify_result);
  // Without the host name check a certificate proves nothing, so a build lacking it is not used.
  Ok = Ok && C.Bind("BIO_new", A.BIO_new) && C.Bind("BIO_s_mem", A.BIO_s_mem) && C.Bind("BIO_free", A.BIO_free) &&
       C.Bind("BIO_read", A.BIO_read) &&
       C.Bind("BIO_write", A.BIO_write) && C.Bind("BIO_ctrl", A.BIO_ctrl) && C.Bind("ERR_get_error", A.ERR_get_error) &&
       C.Bind("ERR_error_string_n", A.ERR_error_string_n) && C.Bind("ERR_clear_error", A.ERR_clear_error) &&
       C.Bind("X509_VERIFY_PARAM_set1_host", A.X509_VERIFY_PARAM_set1_host) &&
       C.Bind("X509_VERIFY_PARAM_set1_ip_asc", A.X509_VERIFY_PARAM_set1_ip_asc) && C.Bind("d2i_X509", A.d2i_X509) &&
       C.Bind("X509_STORE_add_cert", A.X509_STORE_add_cert) && C.Bind("X509_free", A.X509_free) &&
       C.Bind("X509_verify_cert_error_string", A.X509_verify_cert_error_string);
  if (!Ok) return false;
  if (Legacy) return A.SSL_library_init() == 1;
  return A.OPENSSL_init_ssl(0, nullptr) == 1;
}

std::unique_ptr<TLoadedOpenSSL> Load() {
  for (const TLibraryNames& N : Candidates) {
    // A new object for each candidate, so no pointer from a rejected pair carries over to the
    // next.
    auto L = std::make_unique<TLoadedOpenSSL>();
    if (L->Crypto.Open(N.Crypto) && L->Ssl.Open(N.Ssl) && BindAll(*L, N.Legacy)) return L;
  }
  return nullptr;
}

}  // namespace

const TOpenSSLApi* OpenSSL() {
  // Kept for the life of the process: unloading OpenSSL while any thread may still use it is unsafe.
  static std::once_flag Once;
  static TLoadedOpenSSL* Loaded = nullptr;
  // Threads arriving during the load wait in call_once until it ends. release() gives up
  // ownership, so no destructor runs at exit; if Load throws, the next call tries again.
  std::call_once(Once, [] { Loaded = Load().release(); });
  return Loaded ? &Loaded->Api : nullptr;
}
