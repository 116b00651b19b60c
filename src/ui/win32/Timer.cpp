#include "ui/win32/Timer.h"

#include <map>

#include "common/Barrier.h"
#include "ui/win32/UtilWindow.h"

namespace {
// GUI thread only, like the timers themselves.
std::map<UINT_PTR, TTimer*>& Timers() {
  static std::map<UINT_PTR, TTimer*> M;
  return M;
}
UINT_PTR NextId = 1;
}  // namespace

TTimer::TTimer() : FId(NextId++) {
  Timers()[FId] = this;
  Update();
}

TTimer::~TTimer() {
  if (FRunning) KillTimer(UtilWindow(), FId);
  Timers().erase(FId);
}

void TTimer::SetInterval(uint32_t Milliseconds) {
  FInterval = Milliseconds;
  Update();
}

void TTimer::SetEnabled(bool Value) {
  FEnabled = Value;
  Update();
}

void TTimer::Update() {
  if (FRunning) KillTimer(UtilWindow(), FId);
  FRunning = FEnabled && FInterval > 0 && SetTimer(UtilWindow(), FId, FInterval, nullptr) != 0;
}

void TTimer::Fire(UINT_PTR Id) noexcept {
  const auto It = Timers().find(Id);
  if (It == Timers().end()) return;
  // A copy, so that a handler that detaches itself (or frees its timer) keeps running to its end.
  const std::function<void()> Handler = It->second->OnTimer;
  if (Handler) RunGuarded(Handler);
}
