#include "shell/ProgressBarMover.h"

#include <cmath>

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
  const double Diff = FTarget >= FCurrent ? static_cast<double>(FTarget - FCurrent)
                                          : -static_cast<double>(FCurrent - FTarget);
  const int64_t Move = std::llround(Diff * K / FSteps);
  return Move >= 0 ? FCurrent + static_cast<uint64_t>(Move) : FCurrent - static_cast<uint64_t>(-Move);
}

TProgressBarMover::~TProgressBarMover() { Stop(); }

void TProgressBarMover::Step() {
  if (!OnMove) return;
  if (auto V = FGlide.Step()) OnMove(*V);
}

void TProgressBarMover::Execute() {
  while (!Terminated()) {
    if (Event.WaitFor(Interval / Steps) != TEvent::wrTimeout) break;
    try {
      Synchronize([this] { Step(); });
    } catch (const EAbort&) {
      break;  // the GUI thread no longer runs calls: the program is ending
    }
  }
}
