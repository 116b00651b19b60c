#pragma once
// A handler that a message loop inside it can reach again (timers, hot keys, posted commands) runs
// once at a time: the guard sets the handler's flag for its life, or finds it already set.
class TReentryGuard {
public:
  explicit TReentryGuard(bool& Flag) : FFlag(Flag), FEntered(!Flag) { FFlag = true; }
  ~TReentryGuard() {
    if (FEntered) FFlag = false;
  }
  TReentryGuard(const TReentryGuard&) = delete;
  TReentryGuard& operator=(const TReentryGuard&) = delete;
  // False when the handler is already running further out.
  bool Entered() const { return FEntered; }

private:
  bool& FFlag;
  bool FEntered;
};
