#pragma once
// An on/off switch that a background thread reads without a lock and sleeps on while it is off:
// turning it on runs the wake-up that the thread's owner installed, so no writer can forget to wake
// the thread.
#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

class TWakeSwitch {
public:
  TWakeSwitch& operator=(bool On) {
    FOn = On;
    if (On) {
      std::lock_guard G(FWakeLock);
      if (FWake) FWake();
    }
    return *this;
  }
  bool load() const { return FOn.load(); }
  operator bool() const { return FOn.load(); }
  void SetWake(std::function<void()> Wake) {
    std::lock_guard G(FWakeLock);
    FWake = std::move(Wake);
  }

private:
  std::atomic<bool> FOn{false};
  std::mutex FWakeLock;
  std::function<void()> FWake;
};
