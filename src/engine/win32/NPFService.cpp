#include <windows.h>

#include <vector>

#include "engine/PacketCapture.h"

namespace {
// Closes a service handle on every path.
struct TServiceHandle {
  SC_HANDLE H;
  ~TServiceHandle() {
    if (H) CloseServiceHandle(H);
  }
};
}  // namespace

// The capture driver may still be starting when the program is started with Windows; opening a
// device before it runs fails.
void TWinPCap::WaitForNPFService(uint32_t Seconds) {
  TServiceHandle Manager{OpenSCManagerW(nullptr, nullptr, GENERIC_READ)};
  if (!Manager.H) return;
  TServiceHandle Service{OpenServiceW(Manager.H, L"NPF", SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS)};
  if (!Service.H) return;
  std::vector<uint8_t> Buffer(8192);
  DWORD Needed = 0;
  auto* Config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(Buffer.data());
  if (!QueryServiceConfigW(Service.H, Config, static_cast<DWORD>(Buffer.size()), &Needed)) return;
  if (Config->dwServiceType != SERVICE_KERNEL_DRIVER || Config->dwStartType != SERVICE_AUTO_START) return;
  SERVICE_STATUS Status;
  for (uint32_t I = 0; I < Seconds; ++I) {
    if (!QueryServiceStatus(Service.H, &Status) || Status.dwCurrentState == SERVICE_RUNNING) return;
    Sleep(1000);
  }
}
