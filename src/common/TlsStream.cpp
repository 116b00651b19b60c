/*
 * Runs the client side of a TLS session over a socket that the caller owns and must keep alive as
 * long as the stream. OpenSSL does not touch the network here: it reads from and writes to two
 * memory buffers, and Pump carries the bytes between them and the socket until a call completes.
 * The constructor prepares the context, the trusted roots and the session; Handshake must succeed
 * before SendAll or Receive, and Shutdown announces the end. Failures raise ETlsError or the
 * socket's own error.
 */
#include "common/TlsStream.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>

#include "common/IPAddr.h"
#include "common/OpenSSL.h"
#include "common/Socket.h"
#include "common/SystemCertificates.h"

namespace {

// OpenSSL's constants, stable across 1.0 to 3.x.
constexpr int SslErrorWantRead = 2, SslErrorWantWrite = 3, SslErrorZeroReturn = 6;
constexpr int SslVerifyPeer = 1;
constexpr int SslCtrlSetTlsextHostname = 55, TlsextNametypeHostName = 0;
constexpr int SslCtrlSetMinProtoVersion = 123, Tls12Version = 0x0303;
constexpr int SslCtrlOptions = 32;
constexpr long SslOpNoSslV2 = 0x01000000L, SslOpNoSslV3 = 0x02000000L, SslOpNoTlsV1 = 0x04000000L,
               SslOpNoTlsV11 = 0x10000000L;
constexpr int BioCtrlPending = 10;

const TOpenSSLApi& Api() {
  const TOpenSSLApi* A = OpenSSL();
  if (!A) throw ETlsError("The OpenSSL libraries are not installed");
  return *A;
}

// The legacy libraries are not safe on several threads without lock callbacks of their own; every
// call into them is serialised instead (mail is rare, and no lock is held while waiting for the network).
std::mutex LegacyMutex;
// With other libraries the returned lock is empty and holds nothing. The mutex is not recursive,
// so code that holds this lock must not call Pump.
std::unique_lock<std::mutex> LockLegacy() {
  const TOpenSSLApi* A = OpenSSL();
  return A && A->Legacy ? std::unique_lock<std::mutex>(LegacyMutex) : std::unique_lock<std::mutex>();
}

bool IsDottedIPv4(const std::string& Host) {
  uint32_t A;
  return TryStrToIPv4(Host, A);
}

}  // namespace

TTlsStream::TTlsStream(TSocket& Socket, int TimeoutMs) : FSocket(Socket), FTimeoutMs(TimeoutMs) {
  const auto Lock = LockLegacy();
  try {
    Open();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so what Open has made so
    // far is freed here.
    Release();
    throw;
  }
}

void TTlsStream::Open() {
  const TOpenSSLApi& A = Api();
  A.ERR_clear_error();
  FContext = A.SSL_CTX_new(A.TLS_client_method());
  if (!FContext) Fail("SSL_CTX_new");
  // Both branches leave TLS 1.2 as the oldest version accepted; the legacy libraries get there by
  // switching off each older one.
  if (A.Legacy)
    A.SSL_CTX_ctrl(FContext, SslCtrlOptions, SslOpNoSslV2 | SslOpNoSslV3 | SslOpNoTlsV1 | SslOpNoTlsV11, nullptr);
  else if (A.SSL_CTX_ctrl(FContext, SslCtrlSetMinProtoVersion, Tls12Version, nullptr) != 1)
    Fail("Setting the protocol version");
  // Makes the handshake fail when the server's certificate does not lead to a trusted root.
  A.SSL_CTX_set_verify(FContext, SslVerifyPeer, nullptr);
  A.SSL_CTX_set_default_verify_paths(FContext);
  x509_store_st* Store = A.SSL_CTX_get_cert_store(FContext);
  for (const std::string& Der : SystemRootCertificates()) {
    const auto* P = reinterpret_cast<const unsigned char*>(Der.data());
    // d2i_X509 moves P forward, so it gets a pointer of its own. A certificate that cannot be
    // parsed is skipped. The store takes its own reference, which is why X is freed below.
    if (x509_st* X = A.d2i_X509(nullptr, &P, static_cast<long>(Der.size()))) {
      A.X509_STORE_add_cert(Store, X);  // a duplicate is refused, which is harmless
      A.X509_free(X);
    }
  }
  // Drops errors left by skipped or duplicate certificates, so that a later Fail does not report
  // them.
  A.ERR_clear_error();
  FSsl = A.SSL_new(FContext);
  if (!FSsl) Fail("SSL_new");
  bio_st* In = A.BIO_new(A.BIO_s_mem());
  bio_st* Out = A.BIO_new(A.BIO_s_mem());
  if (!In || !Out) {
    if (In) A.BIO_free(In);
    if (Out) A.BIO_free(Out);
    Fail("BIO_new");
  }
  A.SSL_set_bio(FSsl, In, Out);  // FSsl owns both from here
  FIn = In;
  FOut = Out;
}

void TTlsStream::Release() noexcept {
  const TOpenSSLApi* A = OpenSSL();
  if (!A) return;
  // SSL_free also frees both BIOs, so FIn and FOut must not be freed separately.
  if (FSsl) A->SSL_free(FSsl);
  if (FContext) A->SSL_CTX_free(FContext);
  FSsl = nullptr;
  FContext = nullptr;
}

TTlsStream::~TTlsStream() {
  const auto Lock = LockLegacy();
  Release();
}

void TTlsStream::Fail(const char* What) {
  const TOpenSSLApi& A = Api();
  std::string Message = std::string(What) + " failed";
  if (FSsl) {
    // Names the reason a certificate was refused, which says more than the general handshake error
    // added after it.
    const long Verify = A.SSL_get_verify_result(FSsl);
    if (Verify != 0) Message += ": " + std::string(A.X509_verify_cert_error_string(Verify));
  }
  if (const unsigned long E = A.ERR_get_error()) {
    char Text[256] = {};
    A.ERR_error_string_n(E, Text, sizeof Text);
    Message += std::string(": ") + Text;
  }
  A.ERR_clear_error();
  throw ETlsError(Message);
}

std::string TTlsStream::TakeOutput() {
  const TOpenSSLApi& A = Api();
  std::string Out;
  char Buffer[16384];
  while (A.BIO_ctrl(FOut, BioCtrlPending, 0, nullptr) > 0) {
    const int N = A.BIO_read(FOut, Buffer, sizeof Buffer);
    if (N <= 0) break;
    Out.append(Buffer, static_cast<size_t>(N));
  }
  return Out;
}

// Repeats Call until its result is positive and returns that; 0 means that the peer ended the
// session or the connection. In a handshake, the first SSL_connect leaves the client's opening
// message in FOut and asks to read; the message is sent, the answer goes into FIn, and SSL_connect
// is called again.
template <typename F>
int TTlsStream::Pump(F Call, const char* What) {
  const TOpenSSLApi& A = Api();
  for (;;) {
    int R, E = 0;
    std::string Out;
    {
      const auto Lock = LockLegacy();
      // SSL_get_error also looks at the thread's error queue, where an old entry would make this
      // call seem to have failed.
      A.ERR_clear_error();
      R = Call();
      Out = TakeOutput();
      if (R <= 0) {
        E = A.SSL_get_error(FSsl, R);
        if (E != SslErrorZeroReturn && E != SslErrorWantRead && E != SslErrorWantWrite) Fail(What);
      }
    }
    // Sent before any waiting: the peer cannot answer what it has not received, and both sides
    // would sit until the time-out.
    if (!Out.empty()) FSocket.SendAll(Out);
    if (R > 0) return R;
    if (E == SslErrorZeroReturn) return 0;
    if (E == SslErrorWantWrite) continue;  // the memory BIO took it; already sent
    char Buffer[16384];
    // The time-out applies to each wait, so a call that needs several rounds may take longer in
    // all.
    const size_t N = FSocket.Receive(Buffer, sizeof Buffer, FTimeoutMs);
    if (N == 0) return 0;
    const auto Lock = LockLegacy();
    if (A.BIO_write(FIn, Buffer, static_cast<int>(N)) != static_cast<int>(N)) Fail(What);
  }
}

void TTlsStream::Handshake(const std::string& Host) {
  const TOpenSSLApi& A = Api();
  auto Lock = LockLegacy();
  X509_VERIFY_PARAM_st* Param = A.SSL_get0_param(FSsl);
  // Peer verification alone checks the chain of certificates; this also ties the certificate to
  // the host asked for. A name is announced to the server as well, so that one with several
  // certificates can pick the right one; that announcement is not meant for addresses.
  if (IsDottedIPv4(Host)) {
    if (A.X509_VERIFY_PARAM_set1_ip_asc(Param, Host.c_str()) != 1) Fail("Setting the expected address");
  } else {
    if (A.X509_VERIFY_PARAM_set1_host(Param, Host.c_str(), Host.size()) != 1) Fail("Setting the expected host");
    A.SSL_ctrl(FSsl, SslCtrlSetTlsextHostname, TlsextNametypeHostName, const_cast<char*>(Host.c_str()));
  }
  // Pump takes the same lock itself and would hang on a mutex that this thread still holds.
  if (Lock.owns_lock()) Lock.unlock();
  if (Pump([&] { return A.SSL_connect(FSsl); }, "TLS handshake") <= 0)
    throw ETlsError("The server closed the connection during the TLS handshake");
}

void TTlsStream::SendAll(const std::string& Data) {
  const TOpenSSLApi& A = Api();
  size_t Done = 0;
  while (Done < Data.size()) {
    // SSL_write takes an int, so large data goes in pieces: 3,000,000,000 bytes make two of
    // 1,073,741,823 and one of 852,516,354. Pointer and length stay the same while Pump repeats
    // the call, as SSL_write requires.
    const int Piece = static_cast<int>(std::min<size_t>(Data.size() - Done, INT_MAX / 2));
    const int N = Pump([&] { return A.SSL_write(FSsl, Data.data() + Done, Piece); }, "TLS write");
    if (N <= 0) throw ETlsError("The server closed the TLS session");
    Done += static_cast<size_t>(N);
  }
}

// 0 means the end of the data, as with the plain socket; a time-out raises instead.
size_t TTlsStream::Receive(void* Data, size_t Size) {
  const TOpenSSLApi& A = Api();
  const int Want = static_cast<int>(std::min<size_t>(Size, INT_MAX / 2));
  const int N = Pump([&] { return A.SSL_read(FSsl, Data, Want); }, "TLS read");
  return N > 0 ? static_cast<size_t>(N) : 0;
}

void TTlsStream::Shutdown() noexcept {
  try {
    const TOpenSSLApi& A = Api();
    std::string Out;
    {
      const auto Lock = LockLegacy();
      A.ERR_clear_error();
      // Queues the closing message for the peer; the peer's own is not awaited. A failure to send
      // it is dropped, since the session ends anyway.
      A.SSL_shutdown(FSsl);
      Out = TakeOutput();
      A.ERR_clear_error();
    }
    if (!Out.empty()) FSocket.SendAll(Out);
  } catch (const Exception&) {
  }
}
