// The system's TCP and UDP tables with their owning modules, read through the IP Helper functions
// bound at run time (older systems lack the owner lookups).
#include "tools/NetStatTables.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstring>

#include "common/win32/Wide.h"
#include "engine/win32/SystemFunctions.h"

namespace {
using TGetExtendedTable = DWORD(WINAPI*)(PVOID, PDWORD, BOOL, ULONG, ULONG, ULONG);
using TGetOwnerModule = DWORD(WINAPI*)(PVOID, TCPIP_OWNER_MODULE_INFO_CLASS, PVOID, PDWORD);

constexpr ULONG FamilyV4 = AF_INET, FamilyV6 = AF_INET6;
constexpr ULONG TcpModuleAll = 8;  // every connection with its owning module
constexpr ULONG UdpModule = 2;     // endpoints with their owning module

TIPAddr V6Of(const UCHAR (&Bytes)[16]) {
  TIn6_addr A;
  std::memcpy(A.Bytes.data(), Bytes, 16);
  return TIPAddr(A);
}

// The module's name and path; both empty when the owner cannot be asked (a protected process).
void ReadOwner(FARPROC Function, void* Row, TNetStatRow& Out) {
  if (!Function) return;
  const auto Lookup = BoundAs<TGetOwnerModule>(Function);
  DWORD Size = 0;
  if (Lookup(Row, TCPIP_OWNER_MODULE_INFO_BASIC, nullptr, &Size) != ERROR_INSUFFICIENT_BUFFER || Size == 0) return;
  std::vector<uint64_t> Buffer((Size + 7) / 8 + 1, 0);
  if (Lookup(Row, TCPIP_OWNER_MODULE_INFO_BASIC, Buffer.data(), &Size) != NO_ERROR) return;
  const auto* Info = reinterpret_cast<const TCPIP_OWNER_MODULE_BASIC_INFO*>(Buffer.data());
  if (Info->pModuleName) Out.ModuleName = FromWide(Info->pModuleName);
  if (Info->pModulePath) Out.ModulePath = FromWide(Info->pModulePath);
}

// The table in one sized fetch into a zeroed buffer; empty when it cannot be read. On a busy
// system the table grows between the size query and the fetch, and would drop out of the refresh
// now and then: the buffer has room to spare, and a fetch that still finds it short is repeated
// with the new size.
std::vector<uint64_t> FetchTable(FARPROC Function, ULONG Family, ULONG Class) {
  const auto Get = BoundAs<TGetExtendedTable>(Function);
  DWORD Size = 0;
  if (Get(nullptr, &Size, TRUE, Family, Class, 0) != ERROR_INSUFFICIENT_BUFFER || Size == 0) return {};
  for (int Attempt = 0; Attempt < 3; ++Attempt) {
    std::vector<uint64_t> Buffer((Size + Size / 4 + 4096) / 8, 0);
    Size = static_cast<DWORD>(Buffer.size() * sizeof(uint64_t));
    const DWORD Result = Get(Buffer.data(), &Size, TRUE, Family, Class, 0);
    if (Result == NO_ERROR) return Buffer;
    if (Result != ERROR_INSUFFICIENT_BUFFER) break;
  }
  return {};
}

TIPAddr AddrOf(DWORD V4) { return TIPAddr(static_cast<uint32_t>(V4)); }
TIPAddr AddrOf(const UCHAR (&V6)[16]) { return V6Of(V6); }

// One row of any of the four tables; a UDP row has no remote end and no state.
template <class TRow> TNetStatRow RowOf(const TRow& Row) {
  TNetStatRow R;
  R.PID = Row.dwOwningPid;
  R.LocalPort = static_cast<uint16_t>(Row.dwLocalPort);
  if constexpr (requires { Row.dwLocalAddr; }) {
    R.LocalAddr = AddrOf(Row.dwLocalAddr);
  } else {
    R.LocalAddr = AddrOf(Row.ucLocalAddr);
  }
  if constexpr (requires { Row.dwState; }) {
    if constexpr (requires { Row.dwRemoteAddr; }) {
      R.RemoteAddr = AddrOf(Row.dwRemoteAddr);
    } else {
      R.RemoteAddr = AddrOf(Row.ucRemoteAddr);
    }
    R.RemotePort = static_cast<uint16_t>(Row.dwRemotePort);
    R.State = Row.dwState;
  } else {
    R.RemoteAddr = R.LocalAddr.Ver == atIPv4 ? TIPAddr(0u) : TIPAddr(TIn6_addr{});
  }
  return R;
}

template <class TTable>
bool ReadRows(FARPROC Get, FARPROC Owner, ULONG Family, ULONG Class, bool OnlyEstablished,
              std::vector<TNetStatRow>& Rows) {
  std::vector<uint64_t> Buffer = FetchTable(Get, Family, Class);
  if (Buffer.empty()) return false;
  auto* Table = reinterpret_cast<TTable*>(Buffer.data());
  for (DWORD I = 0; I < Table->dwNumEntries; ++I) {
    auto& Row = Table->table[I];
    TNetStatRow R = RowOf(Row);
    if (OnlyEstablished && R.State != TcpStateEstablished) continue;
    ReadOwner(Owner, &Row, R);
    Rows.push_back(std::move(R));
  }
  return true;
}

class TSystemNetStatTables : public INetStatTables {
public:
  // Without the owner lookups (Wine lacks them) the tables are still shown, without programs.
  bool Available() const override {
    const TSystemFunctions& F = SystemFunctions();
    return F.GetExtendedTcpTable && F.GetExtendedUdpTable;
  }
  bool HasTable(TNetStatTable) const override { return Available(); }
  bool Read(TNetStatTable Table, bool OnlyEstablished, std::vector<TNetStatRow>& Rows) const override {
    Rows.clear();
    const TSystemFunctions& F = SystemFunctions();
    if (!F.GetExtendedTcpTable || !F.GetExtendedUdpTable) return false;
    switch (Table) {
      case ntTcp4:
        return ReadRows<MIB_TCPTABLE_OWNER_MODULE>(F.GetExtendedTcpTable, F.GetOwnerModuleFromTcpEntry, FamilyV4,
                                                   TcpModuleAll, OnlyEstablished, Rows);
      case ntTcp6:
        return ReadRows<MIB_TCP6TABLE_OWNER_MODULE>(F.GetExtendedTcpTable, F.GetOwnerModuleFromTcp6Entry, FamilyV6,
                                                    TcpModuleAll, OnlyEstablished, Rows);
      case ntUdp4:
        return ReadRows<MIB_UDPTABLE_OWNER_MODULE>(F.GetExtendedUdpTable, F.GetOwnerModuleFromUdpEntry, FamilyV4,
                                                   UdpModule, false, Rows);
      case ntUdp6:
        return ReadRows<MIB_UDP6TABLE_OWNER_MODULE>(F.GetExtendedUdpTable, F.GetOwnerModuleFromUdp6Entry, FamilyV6,
                                                    UdpModule, false, Rows);
    }
    return false;
  }
};
}  // namespace

std::shared_ptr<const INetStatTables> SystemNetStatTables() {
  static const auto Tables = std::make_shared<const TSystemNetStatTables>();
  return Tables;
}
