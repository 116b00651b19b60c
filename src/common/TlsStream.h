#pragma once
// A TLS client session over a connected TCP socket, through OpenSSL loaded at run time. The server's
// certificate must chain to a trusted root (OpenSSL's default paths, SSL_CERT_FILE on the host, and
// the system's root store on Windows) and name the host that was asked for.
#include <cstddef>
#include <string>

#include "common/Exceptions.h"

class TSocket;
struct ssl_st;
struct ssl_ctx_st;
struct bio_st;

// The handshake failed (also an untrusted or mismatched certificate), or the session broke.
class ETlsError : public Exception {
public:
  using Exception::Exception;
};

class TTlsStream {
public:
  // Raises ETlsError when OpenSSL is not loaded. Socket stays owned by the caller and must outlive
  // the stream.
  TTlsStream(TSocket& Socket, int TimeoutMs);
  ~TTlsStream();
  TTlsStream(const TTlsStream&) = delete;
  TTlsStream& operator=(const TTlsStream&) = delete;

  // Negotiates TLS 1.2 or later with Host (a name or a dotted IPv4 address), checking its certificate.
  void Handshake(const std::string& Host);
  void SendAll(const std::string& Data);
  // At most Size bytes; 0 when the peer closed the session or the connection.
  size_t Receive(void* Data, size_t Size);
  // Sends the closing alert; errors are ignored, as the connection ends anyway.
  void Shutdown() noexcept;

private:
  // Drives one OpenSSL call that may need the network: sends what it wrote, receives what it waits
  // for. Returns the call's result once it is done, or 0 when the peer closed.
  // Open, Release, TakeOutput and Fail run with the legacy lock held by their caller.
  template <typename F>
  int Pump(F Call, const char* What);
  void Open();
  void Release() noexcept;
  std::string TakeOutput();
  [[noreturn]] void Fail(const char* What);

  TSocket& FSocket;
  int FTimeoutMs;
  ssl_ctx_st* FContext = nullptr;
  ssl_st* FSsl = nullptr;
  bio_st* FIn = nullptr;   // what came from the network, owned by FSsl
  bio_st* FOut = nullptr;  // what goes to the network, owned by FSsl
};
