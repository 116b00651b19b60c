#include "engine/WaitableThread.h"

#include "common/CallQueue.h"
#include "platform/Clock.h"

TWaitableThread::~TWaitableThread() { Stop(); }

void TWaitableThread::Stop() {
  // Flagged before the wake, so a thread that sleeps without a time limit sees the flag once woken.
  Terminate();
  Event.SetEvent();
  // A poller may be blocked in a synchronised call: on the GUI thread the wait serves it.
  if (GuiCallQueue().OnGuiThread()) GuiCallQueue().WaitForThread(*this);
  else WaitFor();
}

bool TWaitableThread::WaitForPeriod(uint64_t PassStartTick, int64_t PeriodMs) {
  const uint64_t Elapsed = SystemClock().TickCount() - PassStartTick;
  if (Elapsed >= static_cast<uint64_t>(PeriodMs > 0 ? PeriodMs : 0)) return Terminated();
  return Event.WaitFor(PeriodMs - static_cast<int64_t>(Elapsed)) == TEvent::wrSignaled || Terminated();
}
