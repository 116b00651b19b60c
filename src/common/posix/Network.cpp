// The host build has no ICMP echo of its own: the echo fails cleanly and status texts are the
// built-in ones. Name resolution uses the C library's resolver.
#include <netdb.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "common/IcmpEcho.h"
#include "common/Resolver.h"
#include "common/IPAddrSockAddr.inc"

// RTT is left as the caller passed it, so the returned status is the whole answer.
uint32_t SendEchoV4Status(uint32_t, uint32_t, uint32_t&) { return IcmpStatusNotSent; }
TIcmpSession::TIcmpSession() = default;
TIcmpSession::~TIcmpSession() = default;
TIcmpEchoResult TIcmpSession::Echo(uint32_t, uint8_t, uint32_t) { return {}; }
bool SendEchoV6(const TIn6_addr&, uint32_t, uint32_t&) { return false; }
bool SystemIcmpStatusText(uint32_t, std::string&) { return false; }

// Asks the resolver for the numeric loopback address. True means that the resolver takes the IPv6
// family, not that an IPv6 network can be reached. call_once lets threads ask at the same time;
// the first answer is kept for the life of the process.
bool IsIPv6Available() {
  static std::once_flag Once;
  static bool Available = false;
  std::call_once(Once, [] {
    addrinfo Hints{};
    Hints.ai_family = AF_INET6;
    Hints.ai_flags = AI_NUMERICHOST;
    addrinfo* Result = nullptr;
    if (getaddrinfo("::1", nullptr, &Hints, &Result) == 0) {
      Available = true;
      freeaddrinfo(Result);
    }
  });
  return Available;
}

// List is cleared first, so a failed lookup leaves it empty instead of holding earlier addresses.
// Family goes into the hints and limits the answer to that kind.
bool ResolveHostName(const std::string& Host, TAddrType Family, TIPAddrList& List) {
  TFX_ASSERT(Family == atIPv4 || Family == atIPv6);
  List.clear();
  addrinfo Hints{};
  Hints.ai_family = Family == atIPv4 ? AF_INET : AF_INET6;
  addrinfo* Result = nullptr;
  if (getaddrinfo(Host.c_str(), nullptr, &Hints, &Result) != 0) return false;
  for (const addrinfo* A = Result; A; A = A->ai_next) {
    if (A->ai_family == AF_INET) {
      // The address stays in network byte order, as the resolver stores it.
      List.emplace_back(reinterpret_cast<const sockaddr_in*>(A->ai_addr)->sin_addr.s_addr);
    } else if (A->ai_family == AF_INET6) {
      TIn6_addr V6;
      std::memcpy(V6.Bytes.data(), &reinterpret_cast<const sockaddr_in6*>(A->ai_addr)->sin6_addr, 16);
      List.emplace_back(V6);
    }
  }
  freeaddrinfo(Result);
  return !List.empty();
}

// Addr is in network byte order. NI_NAMEREQD turns a missing name into an error, so an empty
// result means "no name" and numeric text is not returned in its place.
std::string ResolveAddressName(uint32_t Addr) {
  sockaddr_in A{};
  A.sin_family = AF_INET;
  A.sin_addr.s_addr = Addr;
  char Name[NI_MAXHOST] = {};
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&A), sizeof A, Name, sizeof Name, nullptr, 0, NI_NAMEREQD) != 0)
    return {};
  return Name;
}

// Without NI_NAMEREQD the resolver itself gives numeric text for an address that has no name;
// ToString covers the case where the call fails.
std::string ReverseLookup(const TIPAddr& Address) {
  sockaddr_storage Storage;
  const socklen_t Length = static_cast<socklen_t>(FillSockAddr(Address, Storage));
  char Name[NI_MAXHOST] = {};
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&Storage), Length, Name, sizeof Name, nullptr, 0, 0) != 0)
    return Address.ToString();
  return Name;
}

std::string PortServiceName(uint16_t Port, const char* Protocol) {
  const servent* Entry = getservbyport(Port, Protocol);
  return Entry && Entry->s_name ? std::string(Entry->s_name) : std::string();
}

std::string GetLocalComputerName() {
  char Name[256] = {};
  // One byte is held back, so the zeroed array stays terminated even if a long name is cut.
  if (gethostname(Name, sizeof Name - 1) != 0) return {};
  return Name;
}

void StartNetwork() {}
