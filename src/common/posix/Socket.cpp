/*
 * Carries TCP and UDP traffic over IPv4, with time limits on waiting. Accept, Receive and
 * ReceiveFrom wait in poll through WaitFor before their system call, while Connect starts first
 * and then waits for the outcome; a negative TimeoutMs waits without end. The descriptor is kept
 * in FHandle as an intptr_t, and Native narrows it for the system calls. Fail turns an error code
 * into ESocketError. A timeout is an empty socket from Accept, false from ReceiveFrom, and an
 * exception from Connect and Receive.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/Socket.h"

namespace {

// The default argument reads errno at the call, before building the message can change it.
[[noreturn]] void Fail(const char* What, int Code = errno) {
  throw ESocketError(std::string(What) + " failed: " + std::strerror(Code));
}

int Native(intptr_t H) { return static_cast<int>(H); }
using TSockLen = socklen_t;

// True means that poll reported something, which may be an error or a hang-up; the system call
// that follows tells which. A signal restarts the wait with the full TimeoutMs.
bool WaitFor(int Fd, short Events, int TimeoutMs) {
  pollfd P{Fd, Events, 0};
  int R;
  do R = poll(&P, 1, TimeoutMs < 0 ? -1 : TimeoutMs);
  while (R < 0 && errno == EINTR);
  if (R < 0) Fail("poll");
  return R > 0;
}

}  // namespace

#include "common/SocketShared.inc"

TSocket::TSocket(TKind Kind) {
  const int S = socket(AF_INET, Kind == skUdp ? SOCK_DGRAM : SOCK_STREAM, 0);
  if (S < 0) Fail("socket");
  FHandle = S;
}

void TSocket::CloseHandle(intptr_t Handle) noexcept { ::close(Native(Handle)); }

void TSocket::SetBroadcast(bool On) {
  const int V = On ? 1 : 0;
  if (setsockopt(Native(FHandle), SOL_SOCKET, SO_BROADCAST, &V, sizeof V) != 0) Fail("setsockopt");
}

void TSocket::SetSendTimeout(int TimeoutMs) {
  timeval V{};
  V.tv_sec = TimeoutMs / 1000;
  // The remainder becomes microseconds: 2500 ms is 2 s and 500000 us. Zero in both fields means no
  // time limit.
  V.tv_usec = (TimeoutMs % 1000) * 1000;
  if (setsockopt(Native(FHandle), SOL_SOCKET, SO_SNDTIMEO, &V, sizeof V) != 0) Fail("setsockopt");
}

void TSocket::Connect(const TSocketAddress& Remote, int TimeoutMs) {
  const int F = Native(FHandle);
  const int Flags = fcntl(F, F_GETFL);
  // Non-blocking mode makes connect return at once with EINPROGRESS, so that poll can apply the
  // time limit.
  fcntl(F, F_SETFL, Flags | O_NONBLOCK);
  const sockaddr_in S = ToSockAddr(Remote);
  if (::connect(F, reinterpret_cast<const sockaddr*>(&S), sizeof S) != 0) {
    if (errno != EINPROGRESS) Fail("connect");
    if (!WaitFor(F, POLLOUT, TimeoutMs)) Fail("connect", ETIMEDOUT);
    int Error = 0;
    socklen_t L = sizeof Error;
    // Writable means that the attempt has ended, not that it succeeded; SO_ERROR holds the
    // outcome.
    getsockopt(F, SOL_SOCKET, SO_ERROR, &Error, &L);
    if (Error != 0) Fail("connect", Error);
  }
  fcntl(F, F_SETFL, Flags);
}

void TSocket::Listen(int Backlog) {
  const int One = 1;
  setsockopt(Native(FHandle), SOL_SOCKET, SO_REUSEADDR, &One, sizeof One);
  if (::listen(Native(FHandle), Backlog) != 0) Fail("listen");
}

TSocket TSocket::Accept(int TimeoutMs) {
  if (!WaitReadable(TimeoutMs)) return TSocket();
  const int S = ::accept(Native(FHandle), nullptr, nullptr);
  if (S < 0) Fail("accept");
  return TSocket(static_cast<intptr_t>(S));
}

void TSocket::SendAll(const void* Data, size_t Size) {
  const char* P = static_cast<const char*>(Data);
  while (Size > 0) {
    // MSG_NOSIGNAL makes a closed peer an EPIPE error instead of a SIGPIPE that would end the
    // process. send may take part of the data, so the loop moves on by N.
    const ssize_t N = ::send(Native(FHandle), P, Size, MSG_NOSIGNAL);
    if (N < 0) {
      if (errno == EINTR) continue;
      Fail("send");
    }
    P += N;
    Size -= static_cast<size_t>(N);
  }
}

// Returns what has arrived, which may be less than Size. On a TCP socket, 0 means that the peer
// has closed its side.
size_t TSocket::Receive(void* Data, size_t Size, int TimeoutMs) {
  if (!WaitReadable(TimeoutMs)) Fail("recv", ETIMEDOUT);
  ssize_t N;
  do N = ::recv(Native(FHandle), Data, Size, 0);
  while (N < 0 && errno == EINTR);
  if (N < 0) Fail("recv");
  return static_cast<size_t>(N);
}

bool TSocket::ReceiveFrom(std::string& Datagram, TSocketAddress& From, int TimeoutMs, size_t Size) {
  if (!WaitReadable(TimeoutMs)) return false;
  // The buffer gets its full size before the call and is then cut to the bytes received; a
  // datagram longer than Size loses its tail.
  Datagram.resize(Size);
  sockaddr_in S{};
  socklen_t L = sizeof S;
  const ssize_t N = ::recvfrom(Native(FHandle), Datagram.data(), Size, 0, reinterpret_cast<sockaddr*>(&S), &L);
  if (N < 0) Fail("recvfrom");
  Datagram.resize(static_cast<size_t>(N));
  From = FromSockAddr(S);
  return true;
}

bool TSocket::WaitReadable(int TimeoutMs) const { return WaitFor(Native(FHandle), POLLIN, TimeoutMs); }

std::vector<size_t> TSocket::WaitReadableAny(const std::vector<const TSocket*>& Sockets, int TimeoutMs) {
  std::vector<pollfd> P;
  for (const TSocket* S : Sockets) P.push_back({Native(S->FHandle), POLLIN, 0});
  int R;
  do R = poll(P.data(), P.size(), TimeoutMs < 0 ? -1 : TimeoutMs);
  while (R < 0 && errno == EINTR);
  if (R < 0) Fail("poll");
  std::vector<size_t> Ready;
  // Results are indexes into Sockets, in its order. Errors and hang-ups count as ready too, so the
  // caller's next read meets them.
  for (size_t I = 0; I < P.size(); ++I)
    if (P[I].revents != 0) Ready.push_back(I);
  return Ready;
}
