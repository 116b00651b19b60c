/*
 * Looks up host, address and service names with the wide-character resolver, and falls back to the
 * older Winsock calls. Winsock must be running first, so the lookups reach IcmpApi, which starts
 * it on first use; if that failed they return empty, false or the numeric address. IsIPv6Available
 * also decides which resolver ResolveHostName uses, even for an IPv4 request. Text from the older
 * calls is in the ANSI code page and is converted on the way.
 */
#include "common/Resolver.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "common/win32/IcmpApi.h"
#include "common/win32/Wide.h"
#include "common/IPAddrSockAddr.inc"

bool IsIPv6Available() {
  // A numeric request: it shows that the resolver takes the IPv6 family without asking a name
  // server anything.
  static std::once_flag Once;
  static bool Available = false;
  std::call_once(Once, [] {
    // A failed Winsock start is settled here for good, since the block runs once.
    if (!IcmpApi().WinsockStarted) return;
    ADDRINFOW Hints{};
    Hints.ai_family = AF_INET6;
    Hints.ai_flags = AI_NUMERICHOST;
    ADDRINFOW* Result = nullptr;
    if (GetAddrInfoW(L"::1", nullptr, &Hints, &Result) == 0) {
      Available = true;
      FreeAddrInfoW(Result);
    }
  });
  return Available;
}

// List is emptied first, so a false result leaves no old addresses in it.
bool ResolveHostName(const std::string& Host, TAddrType Family, TIPAddrList& List) {
  TFX_ASSERT(Family == atIPv4 || Family == atIPv6);
  List.clear();
  if (IsIPv6Available()) {
    ADDRINFOW Hints{};
    Hints.ai_family = Family == atIPv4 ? AF_INET : AF_INET6;
    ADDRINFOW* Result = nullptr;
    // A failure here is final: the older resolver below serves systems without IPv6 support, not
    // names that were not found.
    if (GetAddrInfoW(ToWide(Host).c_str(), nullptr, &Hints, &Result) != 0) return false;
    for (const ADDRINFOW* A = Result; A; A = A->ai_next) {
      if (A->ai_family == AF_INET) {
        List.emplace_back(static_cast<uint32_t>(reinterpret_cast<const sockaddr_in*>(A->ai_addr)->sin_addr.s_addr));
      } else if (A->ai_family == AF_INET6) {
        TIn6_addr V6;
        std::memcpy(V6.Bytes.data(), &reinterpret_cast<const sockaddr_in6*>(A->ai_addr)->sin6_addr, 16);
        List.emplace_back(V6);
      }
    }
    FreeAddrInfoW(Result);
    return !List.empty();
  }
  // Without the address-info resolver only IPv4 can be found, and only the first address.
  if (Family != atIPv4 || !IcmpApi().WinsockStarted) return false;
  const std::wstring Wide = ToWide(Host);
  // The first call measures and the second converts. With -1 as input length the count includes
  // the terminator that gethostbyname needs.
  const int Length = WideCharToMultiByte(CP_ACP, 0, Wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (Length <= 0) return false;
  std::vector<char> Ansi(Length);
  WideCharToMultiByte(CP_ACP, 0, Wide.c_str(), -1, Ansi.data(), Length, nullptr, nullptr);
  // The entry belongs to Winsock and a later call on this thread may overwrite it, so the address
  // is copied out and nothing is freed.
  const hostent* Entry = gethostbyname(Ansi.data());
  if (!Entry || Entry->h_addrtype != AF_INET || !Entry->h_addr_list || !Entry->h_addr_list[0]) return false;
  uint32_t V4;
  std::memcpy(&V4, Entry->h_addr_list[0], 4);
  List.emplace_back(V4);
  return true;
}

std::string ResolveAddressName(uint32_t Addr) {
  if (!IcmpApi().WinsockStarted) return {};
  const hostent* Entry = gethostbyaddr(reinterpret_cast<const char*>(&Addr), sizeof Addr, AF_INET);
  if (!Entry || !Entry->h_name) return {};
  // The resolver's text is in the system's ANSI code page.
  const int Length = MultiByteToWideChar(CP_ACP, 0, Entry->h_name, -1, nullptr, 0);
  // The length includes the terminator, so 1 is an empty name. A name of 4 characters gives 5, and
  // the resize below takes the null off again.
  if (Length <= 1) return {};
  std::wstring Wide(Length, L'\0');
  MultiByteToWideChar(CP_ACP, 0, Entry->h_name, -1, Wide.data(), Length);
  Wide.resize(Length - 1);
  return FromWide(Wide);
}

// Tries the newer resolver, then for IPv4 the older one, and ends with the numeric text, so a
// caller has something to show even when no name is found.
std::string ReverseLookup(const TIPAddr& Address) {
  const std::string Numeric = Address.ToString();
  if (!IcmpApi().WinsockStarted) return Numeric;
  sockaddr_storage Storage;
  const int Length = FillSockAddr(Address, Storage);
  std::vector<wchar_t> Host(4096);
  if (GetNameInfoW(reinterpret_cast<const sockaddr*>(&Storage), Length, Host.data(), static_cast<DWORD>(Host.size()),
                   nullptr, 0, 0) == 0)
    return FromWide(Host.data());
  // The older resolver still answers some IPv4 names.
  if (Address.Ver == atIPv4) {
    const std::string Name = ResolveAddressName(Address.V4Addr);
    if (!Name.empty()) return Name;
  }
  return Numeric;
}

// Port is passed on unchanged and getservbyport expects network byte order, so port 80 has to
// arrive as 0x5000 on this little-endian platform.
std::string PortServiceName(uint16_t Port, const char* Protocol) {
  if (!IcmpApi().WinsockStarted) return {};
  const servent* Entry = getservbyport(Port, Protocol);
  return Entry && Entry->s_name ? std::string(Entry->s_name) : std::string();
}

std::string GetLocalComputerName() {
  wchar_t Name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  // Size goes in as the room including the terminator and comes back as the length without it.
  DWORD Size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(Name, &Size)) return {};
  return FromWide(std::wstring_view(Name, Size));
}

// Runs the one-time start now, so that a later lookup or echo does not have to wait for it.
void StartNetwork() { IcmpApi(); }
