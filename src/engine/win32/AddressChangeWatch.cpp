#include "engine/AddressChangeWatch.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include "engine/win32/SystemFunctions.h"

namespace {
using TNotifyAddrChange = decltype(&::NotifyAddrChange);

class TSystemAddressChangeWatch : public IAddressChangeWatch {
public:
  ~TSystemAddressChangeWatch() override {
    if (FEvent) CloseHandle(FEvent);
    // The system may still complete a pending notice into the record after we are gone, so a record
    // that was handed over stays allocated for the rest of the process (one per process).
    if (FStarted) (void)FOverlapped.release();
  }

  void Arm() override {
    if (!SystemFunctions().NotifyAddrChange) return;
    FEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // auto-reset, not signalled
    if (!FEvent) return;
    FOverlapped->hEvent = FEvent;
    Rearm();
  }

  bool IsArmed() const override { return SystemFunctions().NotifyAddrChange && FHandle && FEvent; }

  bool Completed() override {
    // A record never handed to the system reads as completed.
    if (!IsArmed()) return false;
    DWORD Bytes = 0;
    return GetOverlappedResult(FHandle, FOverlapped.get(), &Bytes, FALSE) != FALSE;
  }

  void Rearm() override {
    if (!FEvent || !SystemFunctions().NotifyAddrChange) return;
    FStarted = true;
    // The handle is the system's and is never closed.
    BoundAs<TNotifyAddrChange>(SystemFunctions().NotifyAddrChange)(&FHandle, FOverlapped.get());
  }

private:
  HANDLE FEvent = nullptr;
  HANDLE FHandle = nullptr;
  std::unique_ptr<OVERLAPPED> FOverlapped = std::make_unique<OVERLAPPED>();
  bool FStarted = false;
};
}  // namespace

std::unique_ptr<IAddressChangeWatch> CreateSystemAddressChangeWatch() {
  return std::make_unique<TSystemAddressChangeWatch>();
}
