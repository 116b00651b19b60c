#pragma once
// A peer on 127.0.0.1 for the targets that read a server's answers: it answers every connection with
// the current run's bytes, ends its sending side, and reads what the client sends until it closes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "FuzzInput.h"

class TFuzzPeer {
public:
  // Port 0 takes any free one.
  explicit TFuzzPeer(uint16_t Port) {
    RequireLoopbackOnly();
    FListener = socket(AF_INET, SOCK_STREAM, 0);
    const int On = 1;
    setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &On, sizeof On);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    A.sin_port = htons(Port);
    socklen_t L = sizeof A;
    if (bind(FListener, reinterpret_cast<sockaddr*>(&A), L) != 0 || listen(FListener, 16) != 0 ||
        getsockname(FListener, reinterpret_cast<sockaddr*>(&A), &L) != 0) {
      std::perror("fuzz peer");
      std::exit(2);
    }
    FPort = ntohs(A.sin_port);
    std::thread([this] { Serve(); }).detach();
  }
  uint16_t Port() const { return FPort; }
  void SetAnswer(std::string Answer) {
    std::lock_guard G(FLock);
    FAnswer = std::move(Answer);
  }

private:
  void Serve() {
    for (;;) {
      const int C = accept(FListener, nullptr, nullptr);
      if (C < 0) continue;
      {
        // Sent from the answer itself under the lock: a copy would be freed after the run ends, and
        // libFuzzer takes an allocation that outlives its run for a leak.
        std::lock_guard G(FLock);
        for (size_t Pos = 0; Pos < FAnswer.size();) {
          const ssize_t N = send(C, FAnswer.data() + Pos, FAnswer.size() - Pos, MSG_NOSIGNAL);
          if (N <= 0) break;
          Pos += static_cast<size_t>(N);
        }
      }
      shutdown(C, SHUT_WR);
      char Sink[4096];
      while (recv(C, Sink, sizeof Sink, 0) > 0) {
      }
      close(C);
    }
  }
  int FListener = -1;
  uint16_t FPort = 0;
  std::mutex FLock;
  std::string FAnswer;
};
