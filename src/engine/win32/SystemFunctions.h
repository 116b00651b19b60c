#pragma once
// Functions of the Remote Access Service and of the newer IP Helper interface, bound at run time:
// older Windows versions lack them, and each pointer is empty when its library or name is missing.
// Callers test the pointer they need.
#include <windows.h>

struct TSystemFunctions {
  // rasapi32.dll
  FARPROC RasEnumConnectionsW = nullptr;
  FARPROC RasHangUpW = nullptr;
  FARPROC RasConnectionNotificationW = nullptr;
  FARPROC RasGetConnectionStatistics = nullptr;
  FARPROC RasGetProjectionInfoW = nullptr;
  // iphlpapi.dll
  FARPROC GetExtendedTcpTable = nullptr;
  FARPROC GetExtendedUdpTable = nullptr;
  FARPROC GetOwnerModuleFromTcpEntry = nullptr;
  FARPROC GetOwnerModuleFromUdpEntry = nullptr;
  FARPROC GetOwnerModuleFromTcp6Entry = nullptr;
  FARPROC GetOwnerModuleFromUdp6Entry = nullptr;
  FARPROC NotifyAddrChange = nullptr;
  FARPROC GetIfTable2 = nullptr;
  FARPROC FreeMibTable = nullptr;
  FARPROC ConvertInterfaceGuidToLuid = nullptr;
  FARPROC GetIfEntry2 = nullptr;

  // All four that the newer interface table needs.
  bool HasIfTable2() const { return GetIfTable2 && FreeMibTable && ConvertInterfaceGuidToLuid && GetIfEntry2; }
};

// Bound on first use; the same object for the life of the process.
const TSystemFunctions& SystemFunctions();

// Casts a bound pointer to the function type the caller declares.
template <class F>
F BoundAs(FARPROC P) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(P));
}
