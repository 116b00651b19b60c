#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

#include "common/Socket.h"
#include "platform/win32/OSError.h"

namespace {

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

sockaddr_in ToSockAddr(const TSocketAddress& A) {
  sockaddr_in S{};
  S.sin_family = AF_INET;
  S.sin_addr.s_addr = A.Addr;
  S.sin_port = htons(A.Port);
  return S;
}

TSocketAddress FromSockAddr(const sockaddr_in& S) { return {S.sin_addr.s_addr, ntohs(S.sin_port)}; }

SOCKET Sock(intptr_t H) { return static_cast<SOCKET>(H); }

// select() on one socket: readable, or (for a connect) writable or failed.
bool WaitFor(SOCKET S, bool ForWrite, int TimeoutMs) {
  fd_set Read, Write, Except;
  FD_ZERO(&Read);
  FD_ZERO(&Write);
  FD_ZERO(&Except);
  if (ForWrite) {
    FD_SET(S, &Write);
    FD_SET(S, &Except);
  } else {
    FD_SET(S, &Read);
  }
  timeval T{TimeoutMs / 1000, (TimeoutMs % 1000) * 1000};
  const int R = select(0, &Read, &Write, &Except, TimeoutMs < 0 ? nullptr : &T);
  if (R == SOCKET_ERROR) Fail("select");
  return R > 0;
}

}  // namespace

uint32_t LoopbackAddress() { return htonl(INADDR_LOOPBACK); }

TSocket::TSocket(TKind Kind) {
  StartWinsock();
  const SOCKET S = socket(AF_INET, Kind == skUdp ? SOCK_DGRAM : SOCK_STREAM, Kind == skUdp ? IPPROTO_UDP : IPPROTO_TCP);
  if (S == INVALID_SOCKET) Fail("socket");
  FHandle = static_cast<intptr_t>(S);
}

void TSocket::CloseHandle(intptr_t Handle) noexcept { closesocket(Sock(Handle)); }

void TSocket::Bind(const TSocketAddress& Local) {
  const sockaddr_in S = ToSockAddr(Local);
  if (::bind(Sock(FHandle), reinterpret_cast<const sockaddr*>(&S), sizeof S) != 0) Fail("bind");
}

TSocketAddress TSocket::LocalAddress() const {
  sockaddr_in S{};
  int L = sizeof S;
  if (getsockname(Sock(FHandle), reinterpret_cast<sockaddr*>(&S), &L) != 0) Fail("getsockname");
  return FromSockAddr(S);
}

void TSocket::SetMulticastInterface(uint32_t Addr) {
  in_addr A{};
  A.s_addr = Addr;
  if (setsockopt(Sock(FHandle), IPPROTO_IP, IP_MULTICAST_IF, reinterpret_cast<const char*>(&A), sizeof A) != 0)
    Fail("setsockopt");
}

void TSocket::SetBroadcast(bool On) {
  const BOOL V = On ? TRUE : FALSE;
  if (setsockopt(Sock(FHandle), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&V), sizeof V) != 0)
    Fail("setsockopt");
}

void TSocket::Connect(const TSocketAddress& Remote, int TimeoutMs) {
  const SOCKET S = Sock(FHandle);
  u_long On = 1, Off = 0;
  ioctlsocket(S, FIONBIO, &On);
  const sockaddr_in A = ToSockAddr(Remote);
  if (::connect(S, reinterpret_cast<const sockaddr*>(&A), sizeof A) != 0) {
    if (WSAGetLastError() != WSAEWOULDBLOCK) Fail("connect");
    if (!WaitFor(S, true, TimeoutMs)) Fail("connect", WSAETIMEDOUT);
    int Error = 0;
    int L = sizeof Error;
    getsockopt(S, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&Error), &L);
    if (Error != 0) Fail("connect", Error);
  }
  ioctlsocket(S, FIONBIO, &Off);
}

void TSocket::Listen(int Backlog) {
  if (::listen(Sock(FHandle), Backlog) != 0) Fail("listen");
}

TSocket TSocket::Accept(int TimeoutMs) {
  if (!WaitReadable(TimeoutMs)) return TSocket();
  const SOCKET S = ::accept(Sock(FHandle), nullptr, nullptr);
  if (S == INVALID_SOCKET) Fail("accept");
  return TSocket(static_cast<intptr_t>(S));
}

void TSocket::SendAll(const void* Data, size_t Size) {
  const char* P = static_cast<const char*>(Data);
  while (Size > 0) {
    const int Chunk = Size > 1 << 20 ? 1 << 20 : static_cast<int>(Size);
    const int N = ::send(Sock(FHandle), P, Chunk, 0);
    if (N == SOCKET_ERROR) Fail("send");
    P += N;
    Size -= static_cast<size_t>(N);
  }
}

size_t TSocket::Receive(void* Data, size_t Size, int TimeoutMs) {
  if (!WaitReadable(TimeoutMs)) Fail("recv", WSAETIMEDOUT);
  const int N = ::recv(Sock(FHandle), static_cast<char*>(Data), Size > 1 << 20 ? 1 << 20 : static_cast<int>(Size), 0);
  if (N == SOCKET_ERROR) Fail("recv");
  return static_cast<size_t>(N);
}

void TSocket::SendTo(const std::string& Datagram, const TSocketAddress& Remote) {
  const sockaddr_in S = ToSockAddr(Remote);
  if (::sendto(Sock(FHandle), Datagram.data(), static_cast<int>(Datagram.size()), 0,
               reinterpret_cast<const sockaddr*>(&S), sizeof S) == SOCKET_ERROR)
    Fail("sendto");
}

bool TSocket::ReceiveFrom(std::string& Datagram, TSocketAddress& From, int TimeoutMs, size_t Size) {
  if (!WaitReadable(TimeoutMs)) return false;
  Datagram.resize(Size);
  sockaddr_in S{};
  int L = sizeof S;
  int N = ::recvfrom(Sock(FHandle), Datagram.data(), static_cast<int>(Size), 0, reinterpret_cast<sockaddr*>(&S), &L);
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

bool TSocket::WaitReadable(int TimeoutMs) const { return WaitFor(Sock(FHandle), false, TimeoutMs); }

std::vector<size_t> TSocket::WaitReadableAny(const std::vector<const TSocket*>& Sockets, int TimeoutMs) {
  TFX_ASSERT(Sockets.size() < FD_SETSIZE);
  fd_set Read;
  FD_ZERO(&Read);
  for (const TSocket* S : Sockets) FD_SET(Sock(S->FHandle), &Read);
  timeval T{TimeoutMs / 1000, (TimeoutMs % 1000) * 1000};
  const int R = select(0, &Read, nullptr, nullptr, TimeoutMs < 0 ? nullptr : &T);
  if (R == SOCKET_ERROR) Fail("select");
  std::vector<size_t> Ready;
  for (size_t I = 0; R > 0 && I < Sockets.size(); ++I)
    if (FD_ISSET(Sock(Sockets[I]->FHandle), &Read)) Ready.push_back(I);
  return Ready;
}
