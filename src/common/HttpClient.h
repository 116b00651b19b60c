#pragma once
// A small HTTP/1.1 client over IPv4 for devices of the local network: one request per connection
// ("Connection: close"), bodies by length, chunked or up to the close.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/Exceptions.h"

class TSocket;

// The URL could not be used, the host not found, or the connection failed or timed out.
class EHttpError : public Exception {
public:
  using Exception::Exception;
};

using THttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct THttpResponse {
  int Status = 0;  // 0 when the peer closed without a status line
  THttpHeaders Headers;
  std::string Body;
  // The first header of that name (any letter case), or empty.
  std::string Header(const std::string& Name) const;
};

// Lets another thread end the requests of a client at once: Cancel closes the connection in use,
// and every request from then on fails, until Reset.
class THttpCancel {
public:
  void Cancel();
  void Reset() { FCancelled = false; }
  bool Cancelled() const { return FCancelled.load(); }

private:
  friend class THttpClient;
  void Attach(TSocket* Socket);
  std::mutex FLock;
  TSocket* FSocket = nullptr;  // the request's connection, under FLock
  std::atomic<bool> FCancelled{false};
};

class THttpClient {
public:
  int TimeoutMs = 90000;  // for the connection and for each wait for data
  // A larger response fails; transfers meant to be large (speed tests) raise it.
  size_t MaxResponseSize = 16u << 20;

  // Progress of a request, reported on the calling thread: once connected, then the byte count of
  // each piece written or read. Returning false stops the request, which then raises EHttpError.
  enum THttpStatusReason { hsConnected, hsBytesWritten, hsBytesRead };
  std::function<bool(THttpStatusReason Reason, size_t Bytes)> OnStatus;
  // When set, Cancel->Cancel() from any thread stops the request (EHttpError).
  THttpCancel* Cancel = nullptr;

  THttpResponse Get(const std::string& Url);
  THttpResponse Post(const std::string& Url, const std::string& ContentType, const std::string& Body,
                     const THttpHeaders& Extra = {});

private:
  THttpResponse Send(const std::string& Method, const std::string& Url, const THttpHeaders& Headers,
                     const std::string& Body);
};

// The response to a whole received exchange (status line, headers, body). Exposed for the tests and
// for the test peers; Complete tells whether the body was whole (length reached, last chunk seen).
THttpResponse ParseHttpResponse(const std::string& Raw, bool PeerClosed, bool& Complete);
