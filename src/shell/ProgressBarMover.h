#pragma once
// The gliding of the graph window's rate bars: each new rate is reached in five steps a second, paced
// by a thread that only waits, and sleeps while the bar stands at its target; the values are worked
// out and handed on in the GUI thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/WaitableThread.h"

// The values of the glide. The phase runs on freely across new targets, so a new target is reached
// within Steps steps.
class TBarGlide {
public:
  explicit TBarGlide(int Steps = 5) : FSteps(Steps) {}
  // The glide starts from the previous target.
  void SetTarget(uint64_t Value) {
    FCurrent = FTarget;
    FTarget = Value;
  }
  // The next value to show; none while the target is reached.
  std::optional<uint64_t> Step();
  uint64_t Current() const { return FCurrent; }
  uint64_t Target() const { return FTarget; }

private:
  int FSteps;
  uint64_t FCurrent = 0, FTarget = 0;
  uint32_t FCounter = 0;
};

class TProgressBarMover : public TWaitableThread {
public:
  static constexpr int32_t Interval = 1000, Steps = 5;
  // Created waiting: the first target that moves the bar starts the thread, so a bar that never
  // moves costs none.
  TProgressBarMover() = default;
  ~TProgressBarMover() override;

  // GUI thread; a target that moves the bar wakes the thread.
  void SetTarget(uint64_t Value);
  // Gets each value in the GUI thread; clear it before what it moves goes away.
  std::function<void(uint64_t)> OnMove;
  // One step of the glide (GUI thread).
  void Step();

protected:
  void Execute() override;

private:
  TBarGlide FGlide{Steps};
  std::atomic<bool> FGliding{false};
};
