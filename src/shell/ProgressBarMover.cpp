#include "shell/ProgressBarMover.h"

#include "common/CallQueue.h"
#include "common/Exceptions.h"

std::optional<uint64_t> TBarGlide::Step() {
  if (FCurrent == FTarget) return std::nullopt;
  ++FCounter;
  const int K = static_cast<int>(FCounter % static_cast<uint32_t>(FSteps));
  if (K == 0) {
    FCurrent = FTarget;
    return FTarget;
  }
  // K/Steps of the distance, rounded, in whole numbers: a double loses the low digits of large
  // values and overflows the signed range on the way down from the top of it.
  const bool Up = FTarget >= FCurrent;
  const uint64_t Distance = Up ? FTarget - FCurrent : FCurrent - FTarget;
  const uint64_t S = static_cast<uint64_t>(FSteps), Rest = Distance % S * K;
  const uint64_t Move = Distance / S * K + Rest / S + (Rest % S * 2 >= S ? 1 : 0);
  return Up ? FCurrent + Move : FCurrent - Move;
}

TProgressBarMover::~TProgressBarMover() { Stop(); }

void TProgressBarMover::SetTarget(uint64_t Value) {
  FGlide.SetTarget(Value);
  if (FGlide.Current() == FGlide.Target() || FGliding.exchange(true)) return;
  if (Started()) Event.SetEvent();
  else Start();
}

void TProgressBarMover::Step() {
  if (!OnMove) return;
  if (auto V = FGlide.Step()) OnMove(*V);
  else FGliding = false;
}

void TProgressBarMover::Execute() {
  while (!Terminated()) {
    // Standing at its target it waits for the next one; the step counter stands still meanwhile.
    const TEvent::TWaitResult R = Event.WaitFor(FGliding ? Interval / Steps : -1);
    if (Terminated()) break;
    if (R == TEvent::wrSignaled) continue;  // a new target: paced from now
    try {
      Synchronize([this] { Step(); });
    } catch (const EAbort&) {
      break;  // the GUI thread no longer runs calls: the program is ending
    }
  }
}
