#include "engine/RepeatingTimer.h"

#include <windows.h>

#include <map>

#include "platform/win32/OSError.h"

namespace {
// Thread timers carry no pointer of ours, so their ids are mapped back. GUI thread only. Never
// freed: a timer owned by a process-wide object may go after the function statics at exit.
std::map<UINT_PTR, TRepeatingTimer*>& Timers() {
  static auto* M = new std::map<UINT_PTR, TRepeatingTimer*>;
  return *M;
}

void CALLBACK TimerProc(HWND, UINT, UINT_PTR Id, DWORD) {
  const auto It = Timers().find(Id);
  if (It != Timers().end()) It->second->Fire();
}
}  // namespace

TRepeatingTimer::TRepeatingTimer(uint32_t Interval, std::function<void()> OnTimer) : FOnTimer(std::move(OnTimer)) {
  FId = SetTimer(nullptr, 0, Interval, TimerProc);
  if (FId == 0) RaiseLastOSError();
  Timers()[FId] = this;
}

TRepeatingTimer::~TRepeatingTimer() {
  KillTimer(nullptr, FId);
  Timers().erase(FId);
}
