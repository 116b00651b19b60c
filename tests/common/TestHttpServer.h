#pragma once
// A one-thread HTTP server on 127.0.0.1 for the tests: answers each request with the raw response
// given for its path (404 otherwise) and records what it was sent.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/HttpClient.h"
#include "common/Socket.h"

struct TRecordedRequest {
  std::string Method, Target, Body;
  THttpHeaders Headers;
  std::string Header(const std::string& Name) const {
    THttpResponse R;
    R.Headers = Headers;
    return R.Header(Name);
  }
};

class TTestHttpServer {
public:
  TTestHttpServer() : FListener(TSocket::skTcp) {
    FListener.Bind({LoopbackAddress(), 0});
    FListener.Listen();
    FPort = FListener.LocalAddress().Port;
    FThread = std::thread([this] { Serve(); });
  }
  ~TTestHttpServer() {
    FStop = true;
    FThread.join();
  }

  std::string Url(const std::string& Path) const { return "http://127.0.0.1:" + std::to_string(FPort) + Path; }
  uint16_t Port() const { return FPort; }

  // The whole response sent for Path, status line included.
  void SetRaw(const std::string& Path, const std::string& Raw) {
    std::lock_guard G(FLock);
    FResponses[Path] = Raw;
  }
  void Set(const std::string& Path, int Status, const std::string& Body, const std::string& Type = "text/xml") {
    SetRaw(Path, "HTTP/1.1 " + std::to_string(Status) + " X\r\nContent-Type: " + Type +
                     "\r\nContent-Length: " + std::to_string(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body);
  }
  // While set, a request whose body is longer than this is not read past its head, so its sender
  // blocks: a test can act while a long upload is surely under way.
  std::atomic<size_t> HoldBodiesOver{SIZE_MAX};
  // While above 0, request bodies are read and responses written at this many bytes per second,
  // in pieces of a hundredth of a second, as over a slow link.
  std::atomic<int64_t> PaceBytesPerSecond{0};

  std::vector<TRecordedRequest> Requests() const {
    std::lock_guard G(FLock);
    return FRequests;
  }

private:
  // Lets pieces go at the pace: a piece waits for its moment; a late one catches up by at most
  // one piece, so that the pace also holds over any single second.
  class TPace {
  public:
    explicit TPace(int64_t Rate) : FRate(Rate) {}
    // The size of the next piece, at most Want, once it may go.
    size_t Next(size_t Want) {
      if (FRate <= 0) return Want;
      const auto Now = std::chrono::steady_clock::now();
      const std::chrono::microseconds Piece(10000);
      if (FDue < Now - Piece) FDue = Now - Piece;
      std::this_thread::sleep_until(FDue);
      return std::min<size_t>(Want, static_cast<size_t>(std::max<int64_t>(FRate / 100, 1)));
    }
    // N bytes went: the next piece waits for them.
    void Moved(size_t N) {
      if (FRate > 0) FDue += std::chrono::microseconds(static_cast<int64_t>(N) * 1000000 / FRate);
    }

  private:
    int64_t FRate;
    std::chrono::steady_clock::time_point FDue = std::chrono::steady_clock::now();
  };

  void Serve() {
    while (!FStop) {
      TSocket C = FListener.Accept(50);
      if (!C.Valid()) continue;
      try {
        Answer(C);
      } catch (const Exception&) {
        // A client that went away; the next one is served.
      }
    }
  }

  void Answer(TSocket& C) {
    std::string Raw;
    char Buffer[4096];
    size_t HeadEnd;
    while ((HeadEnd = Raw.find("\r\n\r\n")) == std::string::npos) {
      const size_t N = C.Receive(Buffer, sizeof Buffer, 5000);
      if (N == 0) return;
      Raw.append(Buffer, N);
    }
    TRecordedRequest R;
    const std::string Head = Raw.substr(0, HeadEnd);
    const size_t Sp1 = Head.find(' '), Sp2 = Head.find(' ', Sp1 + 1);
    R.Method = Head.substr(0, Sp1);
    R.Target = Head.substr(Sp1 + 1, Sp2 - Sp1 - 1);
    // The request parsed with the response reader: a fake status line in front of its headers.
    bool Complete;
    const THttpResponse Parsed =
        ParseHttpResponse("HTTP/1.1 200 X" + Head.substr(Head.find("\r\n")) + "\r\n\r\n", false, Complete);
    R.Headers = Parsed.Headers;
    const size_t Length = std::stoul("0" + Parsed.Header("Content-Length"));
    while (Length > HoldBodiesOver && !FStop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    R.Body = Raw.substr(HeadEnd + 4);
    TPace Pace(PaceBytesPerSecond.load());
    std::vector<char> Piece(1 << 16);
    while (R.Body.size() < Length) {
      const size_t N = C.Receive(Piece.data(), Pace.Next(std::min(Piece.size(), Length - R.Body.size())), 5000);
      if (N == 0) break;
      Pace.Moved(N);
      R.Body.append(Piece.data(), N);
    }
    std::string Response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    {
      std::lock_guard G(FLock);
      FRequests.push_back(R);
      const std::string Path = R.Target.substr(0, R.Target.find('?'));
      if (auto It = FResponses.find(Path); It != FResponses.end()) Response = It->second;
    }
    for (size_t Sent = 0; Sent < Response.size();) {
      const size_t N = Pace.Next(Response.size() - Sent);
      C.SendAll(Response.data() + Sent, N);
      Pace.Moved(N);
      Sent += N;
    }
  }

  TSocket FListener;
  uint16_t FPort = 0;
  std::thread FThread;
  std::atomic<bool> FStop{false};
  mutable std::mutex FLock;
  std::map<std::string, std::string> FResponses;
  std::vector<TRecordedRequest> FRequests;
};
