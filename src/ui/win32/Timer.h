#pragma once
// A window-message timer of the GUI thread. OnTimer may be attached, replaced or detached at any time,
// also from inside its own call; the timer keeps running without a handler. Its calls run inside the
// exception barrier.
#include <windows.h>

#include <cstdint>
#include <functional>

class TTimer {
public:
  TTimer();
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  uint32_t Interval() const { return FInterval; }
  void SetInterval(uint32_t Milliseconds);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);

  std::function<void()> OnTimer;

  // WM_TIMER of the utility window.
  static void Fire(UINT_PTR Id) noexcept;

private:
  void Update();
  UINT_PTR FId;
  uint32_t FInterval = 1000;
  bool FEnabled = true;
  bool FRunning = false;
};
