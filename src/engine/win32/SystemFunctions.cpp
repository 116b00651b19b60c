/*
 * Fills a table of function pointers by looking up names in two system libraries. Two constant
 * arrays pair each exported name with the member that receives its address, and TBinder walks them
 * in its constructor. The first call of SystemFunctions builds the one TBinder; later calls return
 * the same table.
 */
#include "engine/win32/SystemFunctions.h"

namespace {

// Slot is a pointer to member, so one loop can fill any field. A new function needs a field in
// TSystemFunctions and a row in the array of its library.
struct TBinding {
  const char* Name;
  FARPROC TSystemFunctions::*Slot;
};

constexpr TBinding RasBindings[] = {
    {"RasEnumConnectionsW", &TSystemFunctions::RasEnumConnectionsW},
    {"RasHangUpW", &TSystemFunctions::RasHangUpW},
    {"RasConnectionNotificationW", &TSystemFunctions::RasConnectionNotificationW},
    {"RasGetConnectionStatistics", &TSystemFunctions::RasGetConnectionStatistics},
    {"RasGetProjectionInfoW", &TSystemFunctions::RasGetProjectionInfoW},
};

constexpr TBinding IpHelperBindings[] = {
    {"GetExtendedTcpTable", &TSystemFunctions::GetExtendedTcpTable},
    {"GetExtendedUdpTable", &TSystemFunctions::GetExtendedUdpTable},
    {"GetOwnerModuleFromTcpEntry", &TSystemFunctions::GetOwnerModuleFromTcpEntry},
    {"GetOwnerModuleFromUdpEntry", &TSystemFunctions::GetOwnerModuleFromUdpEntry},
    {"GetOwnerModuleFromTcp6Entry", &TSystemFunctions::GetOwnerModuleFromTcp6Entry},
    {"GetOwnerModuleFromUdp6Entry", &TSystemFunctions::GetOwnerModuleFromUdp6Entry},
    {"NotifyAddrChange", &TSystemFunctions::NotifyAddrChange},
    {"GetIfTable2", &TSystemFunctions::GetIfTable2},
    {"FreeMibTable", &TSystemFunctions::FreeMibTable},
    {"ConvertInterfaceGuidToLuid", &TSystemFunctions::ConvertInterfaceGuidToLuid},
    {"GetIfEntry2", &TSystemFunctions::GetIfEntry2},
};

class TBinder {
public:
  TBinder() {
    FRasApi = LoadLibraryW(L"rasapi32.dll");
    Bind(FRasApi, RasBindings);
    // Usually loaded already through the program's imports; only the newer names may be missing.
    HMODULE Ip = GetModuleHandleW(L"iphlpapi.dll");
    // GetModuleHandleW adds no reference, so FIpHlpApi is set only when the library is loaded
    // here, and the destructor releases just that reference.
    if (!Ip) Ip = FIpHlpApi = LoadLibraryW(L"iphlpapi.dll");
    Bind(Ip, IpHelperBindings);
  }
  ~TBinder() {
    // Emptied first, so the table holds no address in a library about to be released.
    F = {};
    if (FRasApi) FreeLibrary(FRasApi);
    if (FIpHlpApi) FreeLibrary(FIpHlpApi);
  }
  TSystemFunctions F;

private:
  // Each name by its own lookup, so any subset may be missing.
  template <size_t N>
  void Bind(HMODULE Module, const TBinding (&Bindings)[N]) {
    // Without the library its fields keep their null defaults.
    if (!Module) return;
    for (const auto& B : Bindings) F.*B.Slot = GetProcAddress(Module, B.Name);
  }
  HMODULE FRasApi = nullptr;
  HMODULE FIpHlpApi = nullptr;
};

}  // namespace

const TSystemFunctions& SystemFunctions() {
  static TBinder B;
  return B.F;
}
