#pragma once
// The decisions of the timed message window: the countdown on its OK button and the power action it
// may end with.
#include <cstdint>
#include <string>

class TTimedCountdown {
public:
  // The first tick, when the window is shown, already shows Seconds.
  explicit TTimedCountdown(int32_t Seconds);
  // One second has passed: true when the OK action is due, once.
  bool Tick();
  int32_t Remaining() const { return FRemaining; }
  // "&OK (29 s)", translated.
  std::string OkCaption() const;

private:
  int32_t FRemaining;
  bool FDue = false;
};

// The power action chosen by ShutdownType ([Notifications]), through the power seam. Failures, an
// unknown type included, are dropped: the message closes whatever happens.
void RunShutdownAction(int ShutdownType) noexcept;
