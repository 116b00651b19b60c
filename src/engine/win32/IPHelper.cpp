#include "engine/IPHelper.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>

#include <algorithm>
#include <cstring>

#include "common/win32/Wide.h"

namespace {
// Calls Read(Buffer, Size) with a zeroed buffer, growing it while the call answers that it is too
// small: the table can grow between two calls. The buffer is 8-byte aligned, as the tables need.
template <typename FRead>
ULONG ReadTable(std::vector<uint64_t>& Buffer, FRead Read) {
  ULONG Size = 16384;
  for (;;) {
    Buffer.assign((Size + 7) / 8, 0);
    ULONG Asked = static_cast<ULONG>(Buffer.size() * 8);
    const ULONG Result = Read(Buffer.data(), &Asked);
    if (Result != ERROR_BUFFER_OVERFLOW) return Result;
    Size = Asked > Size ? Asked : Size * 2;
  }
}

std::string AnsiToUtf8(const char* Text) {
  const int Length = MultiByteToWideChar(CP_ACP, 0, Text, -1, nullptr, 0);
  if (Length <= 1) return {};
  std::wstring Wide(Length, L'\0');
  MultiByteToWideChar(CP_ACP, 0, Text, -1, Wide.data(), Length);
  Wide.resize(Length - 1);
  return FromWide(Wide);
}

// False for a family that is neither IPv4 nor IPv6.
bool FromSockAddr(const SOCKET_ADDRESS& Address, TIPAddr& Addr) {
  const sockaddr* SA = Address.lpSockaddr;
  if (SA && SA->sa_family == AF_INET6) {
    TIn6_addr V6;
    std::memcpy(V6.Bytes.data(), &reinterpret_cast<const sockaddr_in6*>(SA)->sin6_addr, 16);
    Addr = TIPAddr(V6);
    return true;
  }
  if (SA && SA->sa_family == AF_INET) {
    Addr = TIPAddr(static_cast<uint32_t>(reinterpret_cast<const sockaddr_in*>(SA)->sin_addr.s_addr));
    return true;
  }
  return false;
}

class TSystemIPHelper : public IIPHelper {
public:
  bool ReadIPv4Adapters(std::vector<TIPv4AdapterRow>& Rows) const override {
    Rows.clear();
    std::vector<uint64_t> Buffer;
    if (ReadTable(Buffer, [](void* Data, ULONG* Size) {
          return GetAdaptersInfo(static_cast<IP_ADAPTER_INFO*>(Data), Size);
        }) != NO_ERROR)
      return false;
    for (auto* A = reinterpret_cast<const IP_ADAPTER_INFO*>(Buffer.data()); A; A = A->Next) {
      TIPv4AdapterRow Row;
      Row.Index = A->Index;
      Row.Description = AnsiToUtf8(A->Description);
      Row.HWAddr.assign(A->Address, A->Address + std::min<UINT>(A->AddressLength, MAX_ADAPTER_ADDRESS_LENGTH));
      for (const IP_ADDR_STRING* S = &A->IpAddressList; S; S = S->Next)
        Row.Addresses.push_back({S->IpAddress.String, S->IpMask.String});
      for (const IP_ADDR_STRING* S = &A->GatewayList; S; S = S->Next) Row.Gateways.push_back(S->IpAddress.String);
      Rows.push_back(std::move(Row));
    }
    return true;
  }

  bool ReadIPv6Adapters(std::vector<TIPv6AdapterRow>& Rows) const override {
    Rows.clear();
    // No anycast, multicast or DNS-server addresses, no friendly name; the gateways must be asked for.
    constexpr ULONG Flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER |
                            GAA_FLAG_SKIP_FRIENDLY_NAME | GAA_FLAG_INCLUDE_GATEWAYS;
    std::vector<uint64_t> Buffer;
    if (ReadTable(Buffer, [](void* Data, ULONG* Size) {
          return GetAdaptersAddresses(AF_INET6, Flags, nullptr, static_cast<IP_ADAPTER_ADDRESSES*>(Data), Size);
        }) != NO_ERROR)
      return false;
    for (auto* A = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(Buffer.data()); A; A = A->Next) {
      TIPv6AdapterRow Row;
      // The IPv4 table's index, which both are on Windows 6.0 and later; Wine leaves Ipv6IfIndex 0.
      Row.Index = A->IfIndex != 0 ? A->IfIndex : A->Ipv6IfIndex;
      Row.Description = A->Description ? FromWide(A->Description) : std::string();
      Row.HWAddr.assign(A->PhysicalAddress,
                        A->PhysicalAddress + std::min<ULONG>(A->PhysicalAddressLength, MAX_ADAPTER_ADDRESS_LENGTH));
      Row.OperStatus = A->OperStatus;
      for (auto* U = A->FirstUnicastAddress; U; U = U->Next) {
        const SOCKADDR* SA = U->Address.lpSockaddr;
        const uint32_t Zone = SA && SA->sa_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(SA)->sin6_scope_id : 0;
        TIPAddr Addr;
        if (FromSockAddr(U->Address, Addr)) Row.Unicast.push_back({Addr, Zone});
      }
      for (auto* G = A->FirstGatewayAddress; G; G = G->Next) {
        TIPAddr Addr;
        if (FromSockAddr(G->Address, Addr)) Row.Gateways.push_back(Addr);
      }
      Rows.push_back(std::move(Row));
    }
    return true;
  }

  bool SendArp(uint32_t Addr, std::vector<uint8_t>& HWAddr) const override {
    HWAddr.clear();
    ULONG Mac[2] = {};
    ULONG Length = sizeof Mac;
    if (SendARP(Addr, 0, Mac, &Length) != NO_ERROR) return false;
    const auto* Bytes = reinterpret_cast<const uint8_t*>(Mac);
    HWAddr.assign(Bytes, Bytes + std::min<ULONG>(Length, sizeof Mac));
    return true;
  }
};
}  // namespace

const IIPHelper& SystemIPHelper() {
  static const TSystemIPHelper Helper;
  return Helper;
}
