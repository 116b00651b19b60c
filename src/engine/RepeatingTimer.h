#pragma once
// A timer of the thread that creates it (the GUI thread): OnTimer runs every Interval milliseconds
// from that thread's message loop, modal loops included, inside the exception barrier, until the
// timer is freed. It needs no window, so engine objects can own one. The host build has no message
// loop: its timer never fires, and tests call the handler themselves.
#include <cstdint>
#include <functional>

class TRepeatingTimer {
public:
  TRepeatingTimer(uint32_t Interval, std::function<void()> OnTimer);
  ~TRepeatingTimer();
  TRepeatingTimer(const TRepeatingTimer&) = delete;
  TRepeatingTimer& operator=(const TRepeatingTimer&) = delete;

  // Runs OnTimer inside the barrier; the system's timer calls it.
  void Fire() noexcept;

private:
  std::function<void()> FOnTimer;
  uintptr_t FId = 0;  // the system's timer, 0 when none
};
