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

// The table in one sized fetch into a zeroed buffer; empty when it cannot be read. A table that
// grew between the size query and the fetch is asked again with its new size, as on a busy system
// it would otherwise drop out of the refresh now and then.
std::vector<uint64_t> FetchTable(FARPROC Function, ULONG Family, ULONG Class) {
  const auto Get = BoundAs<TGetExtendedTable>(Function);
  DWORD Size = 0;
  if (Get(nullptr, &Size, TRUE, Family, Class, 0) != ERROR_INSUFFICIENT_BUFFER || Size == 0) return {};
  for (int Attempt = 0; Attempt < 3; ++Attempt) {
    std::vector<uint64_t> Buffer((Size + 7) / 8 + 1, 0);
    Size = static_cast<DWORD>(Buffer.size() * sizeof(uint64_t));
    const DWORD Result = Get(Buffer.data(), &Size, TRUE, Family, Class, 0);
    if (Result == NO_ERROR) return Buffer;
    if (Result != ERROR_INSUFFICIENT_BUFFER) break;
  }
  return {};
}

template <class TTable, class TRow, class TConvert>
bool ReadRows(FARPROC Get, FARPROC Owner, ULONG Family, ULONG Class, bool OnlyEstablished, TConvert Convert,
              std::vector<TNetStatRow>& Rows) {
  std::vector<uint64_t> Buffer = FetchTable(Get, Family, Class);
  if (Buffer.empty()) return false;
  auto* Table = reinterpret_cast<TTable*>(Buffer.data());
  for (DWORD I = 0; I < Table->dwNumEntries; ++I) {
    TRow& Row = Table->table[I];
    TNetStatRow R = Convert(Row);
    if (OnlyEstablished && R.State != TcpStateEstablished) continue;
    ReadOwner(Owner, &Row, R);
    Rows.push_back(std::move(R));
  }
  return true;
}

class TSystemNetStatTables : public INetStatTables {
public:
  bool Available() const override {
    const TSystemFunctions& F = SystemFunctions();
    return F.GetExtendedTcpTable && F.GetExtendedUdpTable && F.GetOwnerModuleFromTcpEntry &&
           F.GetOwnerModuleFromUdpEntry;
  }
  bool HasTable(TNetStatTable Table) const override {
    const TSystemFunctions& F = SystemFunctions();
    switch (Table) {
      case ntTcp6: return F.GetOwnerModuleFromTcp6Entry != nullptr;
      case ntUdp6: return F.GetOwnerModuleFromUdp6Entry != nullptr;
      default: return true;
    }
  }
  bool Read(TNetStatTable Table, bool OnlyEstablished, std::vector<TNetStatRow>& Rows) const override {
    Rows.clear();
    const TSystemFunctions& F = SystemFunctions();
    if (!F.GetExtendedTcpTable || !F.GetExtendedUdpTable) return false;
    switch (Table) {
      case ntTcp4:
        return ReadRows<MIB_TCPTABLE_OWNER_MODULE, MIB_TCPROW_OWNER_MODULE>(
            F.GetExtendedTcpTable, F.GetOwnerModuleFromTcpEntry, FamilyV4, TcpModuleAll, OnlyEstablished,
            [](const MIB_TCPROW_OWNER_MODULE& Row) {
              TNetStatRow R;
              R.PID = Row.dwOwningPid;
              R.LocalAddr = TIPAddr(static_cast<uint32_t>(Row.dwLocalAddr));
              R.RemoteAddr = TIPAddr(static_cast<uint32_t>(Row.dwRemoteAddr));
              R.LocalPort = static_cast<uint16_t>(Row.dwLocalPort);
              R.RemotePort = static_cast<uint16_t>(Row.dwRemotePort);
              R.State = Row.dwState;
              return R;
            },
            Rows);
      case ntTcp6:
        return ReadRows<MIB_TCP6TABLE_OWNER_MODULE, MIB_TCP6ROW_OWNER_MODULE>(
            F.GetExtendedTcpTable, F.GetOwnerModuleFromTcp6Entry, FamilyV6, TcpModuleAll, OnlyEstablished,
            [](const MIB_TCP6ROW_OWNER_MODULE& Row) {
              TNetStatRow R;
              R.PID = Row.dwOwningPid;
              R.LocalAddr = V6Of(Row.ucLocalAddr);
              R.RemoteAddr = V6Of(Row.ucRemoteAddr);
              R.LocalPort = static_cast<uint16_t>(Row.dwLocalPort);
              R.RemotePort = static_cast<uint16_t>(Row.dwRemotePort);
              R.State = Row.dwState;
              return R;
            },
            Rows);
      case ntUdp4:
        return ReadRows<MIB_UDPTABLE_OWNER_MODULE, MIB_UDPROW_OWNER_MODULE>(
            F.GetExtendedUdpTable, F.GetOwnerModuleFromUdpEntry, FamilyV4, UdpModule, false,
            [](const MIB_UDPROW_OWNER_MODULE& Row) {
              TNetStatRow R;
              R.PID = Row.dwOwningPid;
              R.LocalAddr = TIPAddr(static_cast<uint32_t>(Row.dwLocalAddr));
              R.LocalPort = static_cast<uint16_t>(Row.dwLocalPort);
              return R;
            },
            Rows);
      case ntUdp6:
        return ReadRows<MIB_UDP6TABLE_OWNER_MODULE, MIB_UDP6ROW_OWNER_MODULE>(
            F.GetExtendedUdpTable, F.GetOwnerModuleFromUdp6Entry, FamilyV6, UdpModule, false,
            [](const MIB_UDP6ROW_OWNER_MODULE& Row) {
              TNetStatRow R;
              R.PID = Row.dwOwningPid;
              R.LocalAddr = V6Of(Row.ucLocalAddr);
              R.RemoteAddr = TIPAddr(TIn6_addr{});
              R.LocalPort = static_cast<uint16_t>(Row.dwLocalPort);
              return R;
            },
            Rows);
    }
    return false;
  }
};
}  // namespace

const INetStatTables& SystemNetStatTables() {
  static const TSystemNetStatTables Tables;
  return Tables;
}
