#include "common/HttpClient.h"

#include <algorithm>
#include <charconv>

#include "common/IniFile.h"
#include "common/Resolver.h"
#include "common/Socket.h"
#include "common/TextRules.h"
#include "common/Url.h"

namespace {

// The size of the pieces a request body is written in, so that progress and stops are seen.
constexpr size_t SendPieceSize = 64u << 10;

// The whole trimmed text must be a number; an empty text, trailing characters or a value too large
// for size_t give false.
bool ParseSize(std::string_view Text, int Base, size_t& Value) {
  Text = TrimBlanksAndControls(Text);
  // A chunk size line may carry an extension after a semicolon: "1A;name=x" is read as 26.
  if (const size_t Semicolon = Text.find(';'); Semicolon != std::string_view::npos && Base == 16)
    Text = TrimBlanksAndControls(Text.substr(0, Semicolon));
  const auto R = std::from_chars(Text.data(), Text.data() + Text.size(), Value, Base);
  return !Text.empty() && R.ec == std::errc() && R.ptr == Text.data() + Text.size();
}

// The decoded body of a chunked message; Complete once the last chunk came.
std::string Unchunk(std::string_view In, bool& Complete) {
  std::string Out;
  Complete = false;
  for (;;) {
    const size_t LineEnd = In.find("\r\n");
    // The next size line has not fully arrived; what was decoded so far is returned with Complete
    // still false.
    if (LineEnd == std::string_view::npos) return Out;
    size_t Size;
    if (!ParseSize(In.substr(0, LineEnd), 16, Size)) throw EHttpError("Invalid chunked response");
    In.remove_prefix(LineEnd + 2);
    if (Size == 0) {
      Complete = true;
      return Out;
    }
    if (In.size() < Size) {
      Out += In;
      return Out;
    }
    Out += In.substr(0, Size);
    In.remove_prefix(Size);
    // The line end after the chunk data may not have arrived yet, so its absence is no error here.
    // "5\r\nhello\r\n0\r\n" decodes to "hello" and is complete.
    if (In.starts_with("\r\n")) In.remove_prefix(2);
  }
}

}  // namespace

std::string THttpResponse::Header(const std::string& Name) const {
  // Names match without regard to ASCII case and the first match wins. A missing header and an
  // empty one both give an empty text.
  for (const auto& [K, V] : Headers)
    if (SameTextAscii(K, Name)) return V;
  return {};
}

THttpResponse ParseHttpResponse(const std::string& Raw, bool PeerClosed, bool& Complete) {
  THttpResponse R;
  Complete = false;
  size_t Start = 0;
  for (;;) {
    const size_t HeadEnd = Raw.find("\r\n\r\n", Start);
    if (HeadEnd == std::string::npos) {
      Complete = PeerClosed && Start == Raw.size();
      if (PeerClosed && !Complete) throw EHttpError("Incomplete response header");
      return R;
    }
    std::string_view Head(Raw.data() + Start, HeadEnd - Start);
    const size_t LineEnd = Head.find("\r\n");
    const std::string_view StatusLine = Head.substr(0, LineEnd);
    // In "HTTP/1.1 200" the space stands at position 8 and the three status digits at 9 to 11, so
    // twelve characters are the minimum.
    if (!StatusLine.starts_with("HTTP/") || StatusLine.size() < 12 || StatusLine[8] != ' ')
      throw EHttpError("Invalid response status line");
    int Status = 0;
    const auto SR = std::from_chars(StatusLine.data() + 9, StatusLine.data() + 12, Status);
    if (SR.ec != std::errc() || SR.ptr != StatusLine.data() + 12) throw EHttpError("Invalid response status line");
    R.Status = Status;
    // Drops the headers of an interim answer, so that only those of the final response remain.
    R.Headers.clear();
    std::string_view Rest = LineEnd == std::string_view::npos ? std::string_view() : Head.substr(LineEnd + 2);
    while (!Rest.empty()) {
      const size_t E = Rest.find("\r\n");
      const std::string_view Line = Rest.substr(0, E);
      Rest = E == std::string_view::npos ? std::string_view() : Rest.substr(E + 2);
      const size_t Colon = Line.find(':');
      if (Colon == std::string_view::npos) continue;
      R.Headers.emplace_back(std::string(TrimBlanksAndControls(Line.substr(0, Colon))),
                             std::string(TrimBlanksAndControls(Line.substr(Colon + 1))));
    }
    Start = HeadEnd + 4;
    // An interim answer (100 Continue) is followed by the real one.
    if (Status >= 100 && Status < 200) continue;
    break;
  }
  const std::string_view Body(Raw.data() + Start, Raw.size() - Start);
  std::string Encoding = R.Header("Transfer-Encoding");
  for (char& C : Encoding) C = static_cast<char>(C >= 'A' && C <= 'Z' ? C + 32 : C);
  // Chunked coding is tested before Content-Length and wins when both are present.
  if (Encoding.find("chunked") != std::string::npos) {
    R.Body = Unchunk(Body, Complete);
  } else if (const std::string Length = R.Header("Content-Length"); !Length.empty()) {
    size_t Size;
    if (!ParseSize(Length, 10, Size)) throw EHttpError("Invalid Content-Length");
    // Bytes beyond the announced length are left out of Body.
    Complete = Body.size() >= Size;
    R.Body = Body.substr(0, Size);
  } else if (R.Status == 204 || R.Status == 304) {
    Complete = true;
  } else {
    R.Body = Body;
    // With neither a length nor chunks, only the closing of the connection marks the end of the
    // body.
    Complete = PeerClosed;
  }
  if (PeerClosed && !Complete) throw EHttpError("Connection closed before the end of the response");
  return R;
}

void THttpCancel::Cancel() {
  std::lock_guard G(FLock);
  FCancelled = true;
  if (FSocket) FSocket->Shutdown();
}

void THttpCancel::Attach(TSocket* Socket) {
  std::lock_guard G(FLock);
  FSocket = Socket;
  if (Socket && FCancelled) Socket->Shutdown();
}

THttpResponse THttpClient::Get(const std::string& Url) { return Send("GET", Url, {}, {}); }

THttpResponse THttpClient::Post(const std::string& Url, const std::string& ContentType, const std::string& Body,
                                const THttpHeaders& Extra) {
  THttpHeaders Headers{{"Content-Type", ContentType}};
  Headers.insert(Headers.end(), Extra.begin(), Extra.end());
  return Send("POST", Url, Headers, Body);
}

THttpResponse THttpClient::Send(const std::string& Method, const std::string& Url, const THttpHeaders& Headers,
                                const std::string& Body) {
  THttpUrl U;
  if (!ParseHttpUrl(Url, U)) throw EHttpError("Invalid URL: " + Url);
  TIPAddrList Addresses;
  if (!ResolveHostName(U.Host, atIPv4, Addresses)) throw EHttpError("Host not found: " + U.Host);
  const bool DefaultPort = U.Port == 80;
  std::string Request = Method + " " + U.Target + " HTTP/1.1\r\nHost: " + U.Host +
                        (DefaultPort ? "" : ":" + std::to_string(U.Port)) + "\r\nConnection: close\r\n";
  for (const auto& [K, V] : Headers) Request += K + ": " + V + "\r\n";
  if (Method == "POST" || !Body.empty()) Request += "Content-Length: " + std::to_string(Body.size()) + "\r\n";
  Request += "\r\n" + Body;
  const auto Report = [this](THttpStatusReason Reason, size_t Bytes) {
    if ((OnStatus && !OnStatus(Reason, Bytes)) || (Cancel && Cancel->Cancelled())) throw EHttpError("Request stopped");
  };
  try {
    TSocket S(TSocket::skTcp);
    // The socket is known to Cancel for exactly as long as it is open.
    struct TAttached {
      THttpCancel* Cancel;
      ~TAttached() {
        if (Cancel) Cancel->Attach(nullptr);
      }
    } Attached{Cancel};
    if (Cancel) Cancel->Attach(&S);
    S.Connect({Addresses.front().V4Addr, U.Port}, TimeoutMs);
    Report(hsConnected, 0);
    if (!OnStatus) {
      S.SendAll(Request);
    } else {
      for (size_t Pos = 0; Pos < Request.size(); Pos += SendPieceSize) {
        const size_t N = std::min(SendPieceSize, Request.size() - Pos);
        S.SendAll(Request.data() + Pos, N);
        Report(hsBytesWritten, N);
      }
    }
    std::string Raw;
    char Buffer[16384];
    // Once the header tells the length, the response is parsed again only when it can be whole:
    // parsing after every piece would copy a large body over and over.
    size_t Expected = 0;
    for (;;) {
      const size_t N = S.Receive(Buffer, sizeof Buffer, TimeoutMs);
      if (N > 0) {
        Raw.append(Buffer, N);
        Report(hsBytesRead, N);
      }
      if (Raw.size() > MaxResponseSize) throw EHttpError("Response too large");
      if (N > 0 && Raw.size() < Expected) continue;
      bool Complete;
      THttpResponse R = ParseHttpResponse(Raw, N == 0, Complete);
      if (Complete) return R;
      if (R.Status >= 200 && R.Header("Transfer-Encoding").empty()) {
        size_t Length;
        if (ParseSize(R.Header("Content-Length"), 10, Length)) Expected = Raw.size() - R.Body.size() + Length;
      }
    }
  } catch (const ESocketError& E) {
    throw EHttpError(E.Message());
  }
}
