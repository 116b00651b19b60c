/*
 * Reads adapters, interfaces, byte counters and addresses from the Windows IP Helper API and
 * copies them into plain rows that hold no pointers into system memory. The older calls fill a
 * buffer of ours through ReadTable; GetIfTable2 allocates its own table, which must go back
 * through FreeMibTable. The From helpers turn one system record into one row, capping reported
 * lengths at the size of the field. List reads clear their output first and fill it only once the
 * system call has succeeded, so false comes with an empty list.
 */
#include "engine/IPHelper.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <netioapi.h>

#include <algorithm>
#include <cstring>

#include "common/win32/Wide.h"
#include "engine/win32/SystemFunctions.h"
#include "platform/AnsiText.h"

namespace {
// Calls Read(Buffer, Size) with a zeroed buffer, growing it while the call answers that it is too
// small: the table can grow between two calls. The buffer is 8-byte aligned, as the tables need.
template <typename FRead>
ULONG ReadTable(std::vector<uint64_t>& Buffer, FRead Read) {
  ULONG Size = 16384;
  for (;;) {
    // Rounds up to whole 8-byte words: a Size of 20001 gives 2501 words, and Asked then offers the
    // call 20008 bytes.
    Buffer.assign((Size + 7) / 8, 0);
    ULONG Asked = static_cast<ULONG>(Buffer.size() * 8);
    const ULONG Result = Read(Buffer.data(), &Asked);
    // Only the two "too small" answers repeat the loop; any other result, failures included, goes
    // to the caller, which takes just NO_ERROR as success.
    if (Result != ERROR_BUFFER_OVERFLOW && Result != ERROR_INSUFFICIENT_BUFFER) return Result;
    // An answer of 20000 to the first 16384 bytes is used as it is; an answer that names no larger
    // size doubles the buffer to 32768, so the next try is not made with the same size.
    Size = Asked > Size ? Asked : Size * 2;
  }
}

using TGetIfTable2 = decltype(&::GetIfTable2);
using TFreeMibTable = decltype(&::FreeMibTable);
using TGetIfEntry2 = decltype(&::GetIfEntry2);
using TConvertInterfaceGuidToLuid = decltype(&::ConvertInterfaceGuidToLuid);

// Copied field by field, so TGuid need not share the layout of GUID; ToGUID is the exact inverse.
TGuid FromGUID(const GUID& G) {
  TGuid R;
  R.D1 = G.Data1;
  R.D2 = G.Data2;
  R.D3 = G.Data3;
  std::memcpy(R.D4.data(), G.Data4, 8);
  return R;
}

GUID ToGUID(const TGuid& G) {
  GUID R{};
  R.Data1 = G.D1;
  R.Data2 = G.D2;
  R.Data3 = G.D3;
  std::memcpy(R.Data4, G.D4.data(), 8);
  return R;
}

// Text of a fixed-size field, up to its first zero.
template <size_t N>
std::string FieldText(const WCHAR (&Field)[N]) {
  // When the field has no zero, std::find returns its end and all N characters are taken, without
  // reading past the array.
  return FromWide(std::wstring(Field, std::find(Field, Field + N, L'\0')));
}

TIfRow2 FromRow2(const MIB_IF_ROW2& R) {
  TIfRow2 Row;
  Row.InterfaceIndex = R.InterfaceIndex;
  Row.InterfaceGuid = FromGUID(R.InterfaceGuid);
  Row.Description = FieldText(R.Description);
  Row.Type = R.Type;
  Row.TunnelType = R.TunnelType;
  Row.MediaType = R.MediaType;
  Row.PhysicalMediumType = R.PhysicalMediumType;
  Row.AccessType = R.AccessType;
  Row.DirectionType = R.DirectionType;
  // The flags are a structure of one-bit fields, taken over as one raw byte; the assertion stops
  // the build if they ever need more than the one byte copied.
  static_assert(sizeof R.InterfaceAndOperStatusFlags == 1);
  std::memcpy(&Row.Flags, &R.InterfaceAndOperStatusFlags, 1);
  Row.OperStatus = R.OperStatus;
  // The length is capped at the array's capacity, so the copy stays inside the record whatever
  // length is reported.
  Row.PhysicalAddress.assign(R.PhysicalAddress,
                             R.PhysicalAddress + std::min<ULONG>(R.PhysicalAddressLength, IF_MAX_PHYS_ADDRESS_LENGTH));
  Row.InOctets = R.InOctets;
  Row.OutOctets = R.OutOctets;
  return Row;
}

// The octet counters of this older record are 32-bit and wrap at 4294967296 bytes, unlike the
// 64-bit ones in FromRow2.
TIfRow FromRow(const MIB_IFROW& R) {
  TIfRow Row;
  Row.Index = R.dwIndex;
  Row.Type = R.dwType;
  const DWORD DescrLength = std::min<DWORD>(R.dwDescrLen, MAXLEN_IFDESCR);
  // The description is counted and need not end in a zero; the temporary string supplies one, and
  // the text still stops at an earlier zero if there is one.
  Row.Description = AnsiToUtf8(std::string(reinterpret_cast<const char*>(R.bDescr), DescrLength).c_str());
  Row.PhysAddr.assign(R.bPhysAddr, R.bPhysAddr + std::min<DWORD>(R.dwPhysAddrLen, MAXLEN_PHYSADDR));
  Row.OperStatus = R.dwOperStatus;
  Row.InOctets = R.dwInOctets;
  Row.OutOctets = R.dwOutOctets;
  return Row;
}

// False for a family that is neither IPv4 nor IPv6.
bool FromSockAddr(const SOCKET_ADDRESS& Address, TIPAddr& Addr) {
  const sockaddr* SA = Address.lpSockaddr;
  // A null address falls through both tests and gives false, with Addr unchanged.
  if (SA && SA->sa_family == AF_INET6) {
    TIn6_addr V6;
    std::memcpy(V6.Bytes.data(), &reinterpret_cast<const sockaddr_in6*>(SA)->sin6_addr, 16);
    Addr = TIPAddr(V6);
    return true;
  }
  if (SA && SA->sa_family == AF_INET) {
    // s_addr is passed on in network byte order, as the system stores it.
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
    // The records are linked by pointers into Buffer, so Buffer must live, unresized, until the
    // walk ends.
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
        // The scope id is read here because FromSockAddr drops it; link-local addresses need it,
        // as the same address can exist on several links.
        const uint32_t Zone = SA && SA->sa_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(SA)->sin6_scope_id : 0;
        TIPAddr Addr;
        if (FromSockAddr(U->Address, Addr)) Row.Unicast.push_back({Addr, Zone});
      }
      for (auto* G = A->FirstGatewayAddress; G; G = G->Next) {
        TIPAddr Addr;
        // Entries of another family are skipped, so Gateways can be shorter than the system's
        // list.
        if (FromSockAddr(G->Address, Addr)) Row.Gateways.push_back(Addr);
      }
      Rows.push_back(std::move(Row));
    }
    return true;
  }

  bool SendArp(uint32_t Addr, std::vector<uint8_t>& HWAddr) const override {
    HWAddr.clear();
    // Two ULONGs give 8 bytes of aligned room. Length goes in as that capacity and comes back as
    // the bytes written, 6 for an Ethernet address.
    ULONG Mac[2] = {};
    ULONG Length = sizeof Mac;
    // The source address 0 leaves the choice of interface to the system. The call can block while
    // it waits for a reply, so it does not belong on a thread that must stay responsive.
    if (SendARP(Addr, 0, Mac, &Length) != NO_ERROR) return false;
    const auto* Bytes = reinterpret_cast<const uint8_t*>(Mac);
    HWAddr.assign(Bytes, Bytes + std::min<ULONG>(Length, sizeof Mac));
    return true;
  }

  bool HasIfTable2() const override { return SystemFunctions().HasIfTable2(); }

  bool ReadIfTable2(std::vector<TIfRow2>& Rows) const override {
    Rows.clear();
    const TSystemFunctions& F = SystemFunctions();
    // These functions are bound at run time and may be absent, so this test must come before any
    // BoundAs call on their pointers.
    if (!F.HasIfTable2()) return false;
    MIB_IF_TABLE2* Table = nullptr;
    if (BoundAs<TGetIfTable2>(F.GetIfTable2)(&Table) != NO_ERROR) return false;
    if (!Table) return false;
    // Copying a row allocates and can throw; the table belongs to the system's allocator, so it is
    // freed on this path too before the exception goes on.
    try {
      for (ULONG I = 0; I < Table->NumEntries; ++I) Rows.push_back(FromRow2(Table->Table[I]));
    } catch (...) {
      BoundAs<TFreeMibTable>(F.FreeMibTable)(Table);
      throw;
    }
    BoundAs<TFreeMibTable>(F.FreeMibTable)(Table);
    return true;
  }

  bool ReadIfEntry2(const TGuid& InterfaceGuid, TIfRow2& Row) const override {
    const TSystemFunctions& F = SystemFunctions();
    if (!F.HasIfTable2()) return false;
    // Zeroed so that the interface index stays 0: GetIfEntry2 finds the row by LUID or index, and
    // here only the LUID is to count.
    MIB_IF_ROW2 R{};
    const GUID G = ToGUID(InterfaceGuid);
    // GetIfEntry2 takes no GUID, so it is first converted to the LUID. A GUID the system does not
    // know fails here, with Row unchanged.
    if (BoundAs<TConvertInterfaceGuidToLuid>(F.ConvertInterfaceGuidToLuid)(&G, &R.InterfaceLuid) != NO_ERROR)
      return false;
    if (BoundAs<TGetIfEntry2>(F.GetIfEntry2)(&R) != NO_ERROR) return false;
    Row = FromRow2(R);
    return true;
  }

  bool ReadIfTable(std::vector<TIfRow>& Rows) const override {
    Rows.clear();
    std::vector<uint64_t> Buffer;
    // TRUE asks for the rows sorted by interface index.
    if (ReadTable(Buffer, [](void* Data, ULONG* Size) { return GetIfTable(static_cast<MIB_IFTABLE*>(Data), Size, TRUE); }) !=
        NO_ERROR)
      return false;
    const auto* Table = reinterpret_cast<const MIB_IFTABLE*>(Buffer.data());
    for (DWORD I = 0; I < Table->dwNumEntries; ++I) Rows.push_back(FromRow(Table->table[I]));
    return true;
  }

  bool ReadIfEntry(uint32_t Index, TIfRow& Row) const override {
    MIB_IFROW R{};
    // The index is the lookup key and must be set before the call, which fills in the rest of the
    // record.
    R.dwIndex = Index;
    if (GetIfEntry(&R) != NO_ERROR) return false;
    Row = FromRow(R);
    return true;
  }

  bool ReadInterfaceInfo(std::vector<TInterfaceMapItem>& Items) const override {
    Items.clear();
    std::vector<uint64_t> Buffer;
    if (ReadTable(Buffer, [](void* Data, ULONG* Size) { return GetInterfaceInfo(static_cast<IP_INTERFACE_INFO*>(Data), Size); }) !=
        NO_ERROR)
      return false;
    const auto* Info = reinterpret_cast<const IP_INTERFACE_INFO*>(Buffer.data());
    // NumAdapters is signed, hence the LONG counter; each item pairs an interface index with its
    // adapter name.
    for (LONG I = 0; I < Info->NumAdapters; ++I)
      Items.push_back({Info->Adapter[I].Index, FieldText(Info->Adapter[I].Name)});
    return true;
  }

  bool ReadIpAddrTable(std::vector<TIPAddrRow>& Rows) const override {
    Rows.clear();
    std::vector<uint64_t> Buffer;
    if (ReadTable(Buffer, [](void* Data, ULONG* Size) { return GetIpAddrTable(static_cast<MIB_IPADDRTABLE*>(Data), Size, TRUE); }) !=
        NO_ERROR)
      return false;
    const auto* Table = reinterpret_cast<const MIB_IPADDRTABLE*>(Buffer.data());
    // The address stays in network byte order. An interface with several addresses has several
    // rows, so an index can repeat.
    for (DWORD I = 0; I < Table->dwNumEntries; ++I)
      Rows.push_back({static_cast<uint32_t>(Table->table[I].dwAddr), static_cast<uint32_t>(Table->table[I].dwIndex)});
    return true;
  }
};
}  // namespace

const IIPHelper& SystemIPHelper() {
  // Made on the first call, which C++ makes thread-safe; the object has no fields, so callers
  // share nothing that changes.
  static const TSystemIPHelper Helper;
  return Helper;
}
