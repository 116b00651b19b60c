#include "engine/win32/SystemFunctions.h"

namespace {

class TBinder {
public:
  TBinder() {
    FRasApi = LoadLibraryW(L"rasapi32.dll");
    if (FRasApi) {
      F.RasEnumConnectionsW = GetProcAddress(FRasApi, "RasEnumConnectionsW");
      F.RasHangUpW = GetProcAddress(FRasApi, "RasHangUpW");
      F.RasConnectionNotificationW = GetProcAddress(FRasApi, "RasConnectionNotificationW");
      F.RasGetConnectionStatistics = GetProcAddress(FRasApi, "RasGetConnectionStatistics");
      F.RasGetProjectionInfoW = GetProcAddress(FRasApi, "RasGetProjectionInfoW");
    }
    // Usually loaded already through the program's imports; only the newer names may be missing.
    HMODULE Ip = GetModuleHandleW(L"iphlpapi.dll");
    if (!Ip) Ip = FIpHlpApi = LoadLibraryW(L"iphlpapi.dll");
    if (Ip) {
      F.GetExtendedTcpTable = GetProcAddress(Ip, "GetExtendedTcpTable");
      F.GetExtendedUdpTable = GetProcAddress(Ip, "GetExtendedUdpTable");
      F.GetOwnerModuleFromTcpEntry = GetProcAddress(Ip, "GetOwnerModuleFromTcpEntry");
      F.GetOwnerModuleFromUdpEntry = GetProcAddress(Ip, "GetOwnerModuleFromUdpEntry");
      F.GetOwnerModuleFromTcp6Entry = GetProcAddress(Ip, "GetOwnerModuleFromTcp6Entry");
      F.GetOwnerModuleFromUdp6Entry = GetProcAddress(Ip, "GetOwnerModuleFromUdp6Entry");
      F.NotifyAddrChange = GetProcAddress(Ip, "NotifyAddrChange");
      F.GetIfTable2 = GetProcAddress(Ip, "GetIfTable2");
      F.FreeMibTable = GetProcAddress(Ip, "FreeMibTable");
      F.ConvertInterfaceGuidToLuid = GetProcAddress(Ip, "ConvertInterfaceGuidToLuid");
      F.GetIfEntry2 = GetProcAddress(Ip, "GetIfEntry2");
    }
  }
  ~TBinder() {
    F = {};
    if (FRasApi) FreeLibrary(FRasApi);
    if (FIpHlpApi) FreeLibrary(FIpHlpApi);
  }
  TSystemFunctions F;

private:
  HMODULE FRasApi = nullptr;
  HMODULE FIpHlpApi = nullptr;
};

}  // namespace

const TSystemFunctions& SystemFunctions() {
  static TBinder B;
  return B.F;
}
