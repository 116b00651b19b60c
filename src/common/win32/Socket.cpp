/*
 * Carries TCP and UDP traffic over IPv4 through Winsock, with time limits kept by select.
 * Constructing a socket of a given kind starts Winsock first. Accept, Receive and ReceiveFrom wait
 * through WaitReadable before their call, while Connect starts the attempt and then waits for its
 * outcome. Fail turns a Winsock code into ESocketError; a timeout gives an empty socket from
 * Accept, false from ReceiveFrom and an exception from Connect and Receive.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

#include "common/Socket.h"
#include "platform/win32/OSError.h"

namespace {

// The default argument takes the Winsock error at the call, before building the message can
// disturb it.
[[noreturn]] void Fail(const char* What, int Code = WSAGetLastError()) {
  throw ESocketError(std::string(What) + " failed: " + SysErrorMessage(static_cast<uint32_t>(Code)));
}

// Winsock counts its starts; one for the wrapper's whole life is enough.
void StartWinsock() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    WSADATA Data;
    WSAStartup(MAKEWORD(2, 2), &Data);
  });
}

SOCKET Native(intptr_t H) { return static_cast<SOCKET>(H); }
using TSockLen = int;

// select() on one socket: readable, or (for a connect) writable or failed.
bool WaitFor(SOCKET S, bool ForWrite, int TimeoutMs) {
  fd_set Read, Write, Except;
  FD_ZERO(&Read);
  FD_ZERO(&Write);
  FD_ZERO(&Except);
  if (ForWrite) {
    FD_SET(S, &Write);
    // Winsock reports a failed connect in the exception set, not as writable. Without this line a
    // refused connection would look like a timeout.
    FD_SET(S, &Except);
  } else {
    FD_SET(S, &Read);
  }
  // 1500 ms becomes 1 s and 500000 us. A negative time passes a null pointer instead, which waits
  // without end.
  timeval T{TimeoutMs / 1000, (TimeoutMs % 1000) * 1000};
  const int R = select(0, &Read, &Write, &Except, TimeoutMs < 0 ? nullptr : &T);
  if (R == SOCKET_ERROR) Fail("select");
  return R > 0;
}

}  // namespace

#include "common/SocketShared.inc"

TSocket::TSocket(TKind Kind) {
  StartWinsock();
  const SOCKET S = socket(AF_INET, Kind == skUdp ? SOCK_DGRAM : SOCK_STREAM, Kind == skUdp ? IPPROTO_UDP : IPPROTO_TCP);
  if (S == INVALID_SOCKET) Fail("socket");
  FHandle = static_cast<intptr_t>(S);
}

void TSocket::CloseHandle(intptr_t Handle) noexcept { closesocket(Native(Handle)); }

void TSocket::SetBroadcast(bool On) {
  const BOOL V = On ? TRUE : FALSE;
  if (setsockopt(Native(FHandle), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&V), sizeof V) != 0)
    Fail("setsockopt");
}

void TSocket::SetSendTimeout(int TimeoutMs) {
  // Winsock takes this option as a count of milliseconds, not as a timeval.
  const DWORD V = static_cast<DWORD>(TimeoutMs);
  if (setsockopt(Native(FHandle), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&V), sizeof V) != 0)
    Fail("setsockopt");
}

void TSocket::Connect(const TSocketAddress& Remote, int TimeoutMs) {
  const SOCKET S = Native(FHandle);
  u_long On = 1, Off = 0;
  // Non-blocking mode lets connect return at once with WSAEWOULDBLOCK, so that select can apply
  // the time limit.
  ioctlsocket(S, FIONBIO, &On);
  const sockaddr_in A = ToSockAddr(Remote);
  if (::connect(S, reinterpret_cast<const sockaddr*>(&A), sizeof A) != 0) {
    if (WSAGetLastError() != WSAEWOULDBLOCK) Fail("connect");
    if (!WaitFor(S, true, TimeoutMs)) Fail("connect", WSAETIMEDOUT);
    int Error = 0;
    int L = sizeof Error;
    // select tells that the attempt has ended; SO_ERROR tells how, with 0 for success.
    getsockopt(S, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&Error), &L);
    if (Error != 0) Fail("connect", Error);
  }
  // The other methods expect a blocking socket, so the mode is put back after success.
  ioctlsocket(S, FIONBIO, &Off);
}

void TSocket::Listen(int Backlog) {
  if (::listen(Native(FHandle), Backlog) != 0) Fail("listen");
}

TSocket TSocket::Accept(int TimeoutMs) {
  // An empty socket stands for "nobody connected in time"; a real failure throws.
  if (!WaitReadable(TimeoutMs)) return TSocket();
  const SOCKET S = ::accept(Native(FHandle), nullptr, nullptr);
  if (S == INVALID_SOCKET) Fail("accept");
  return TSocket(static_cast<intptr_t>(S));
}

void TSocket::SendAll(const void* Data, size_t Size) {
  const char* P = static_cast<const char*>(Data);
  while (Size > 0) {
    // send takes an int length, so large data goes out in pieces of at most 1 MiB; 2.5 MiB needs
    // at least three calls. The loop advances by what was really taken.
    const int Chunk = Size > 1 << 20 ? 1 << 20 : static_cast<int>(Size);
    const int N = ::send(Native(FHandle), P, Chunk, 0);
    if (N == SOCKET_ERROR) Fail("send");
    P += N;
    Size -= static_cast<size_t>(N);
  }
}

// One call returns at most 1 MiB and may return less than Size. On a TCP socket, 0 means that the
// peer has closed its side.
size_t TSocket::Receive(void* Data, size_t Size, int TimeoutMs) {
  if (!WaitReadable(TimeoutMs)) Fail("recv", WSAETIMEDOUT);
  const int N = ::recv(Native(FHandle), static_cast<char*>(Data), Size > 1 << 20 ? 1 << 20 : static_cast<int>(Size), 0);
  if (N == SOCKET_ERROR) Fail("recv");
  return static_cast<size_t>(N);
}

// False can come before the time is up, when the wait was ended by a port-unreachable report.
// Datagram has then been resized but holds no data, so use it only after true.
bool TSocket::ReceiveFrom(std::string& Datagram, TSocketAddress& From, int TimeoutMs, size_t Size) {
  if (!WaitReadable(TimeoutMs)) return false;
  Datagram.resize(Size);
  sockaddr_in S{};
  int L = sizeof S;
  int N = ::recvfrom(Native(FHandle), Datagram.data(), static_cast<int>(Size), 0, reinterpret_cast<sockaddr*>(&S), &L);
  if (N == SOCKET_ERROR) {
    const int Code = WSAGetLastError();
    // A longer datagram arrives cut to the buffer; an earlier send's port-unreachable report is no datagram.
    if (Code == WSAEMSGSIZE) N = static_cast<int>(Size);
    else if (Code == WSAECONNRESET) return false;
    else Fail("recvfrom", Code);
  }
  Datagram.resize(static_cast<size_t>(N));
  From = FromSockAddr(S);
  return true;
}

bool TSocket::WaitReadable(int TimeoutMs) const { return WaitFor(Native(FHandle), false, TimeoutMs); }

std::vector<size_t> TSocket::WaitReadableAny(const std::vector<const TSocket*>& Sockets, int TimeoutMs) {
  // An fd_set holds FD_SETSIZE sockets, and FD_SET silently drops what does not fit.
  TFX_ASSERT(Sockets.size() < FD_SETSIZE);
  fd_set Read;
  FD_ZERO(&Read);
  for (const TSocket* S : Sockets) FD_SET(Native(S->FHandle), &Read);
  timeval T{TimeoutMs / 1000, (TimeoutMs % 1000) * 1000};
  // Sockets must not be empty, because Winsock's select fails when it is given no socket at all.
  const int R = select(0, &Read, nullptr, nullptr, TimeoutMs < 0 ? nullptr : &T);
  if (R == SOCKET_ERROR) Fail("select");
  std::vector<size_t> Ready;
  // select leaves just the ready sockets in Read. The result lists their indexes in the order of
  // Sockets and is empty after a timeout.
  for (size_t I = 0; R > 0 && I < Sockets.size(); ++I)
    if (FD_ISSET(Native(Sockets[I]->FHandle), &Read)) Ready.push_back(I);
  return Ready;
}
