#pragma once
// The base of the polling threads: a thread with a wake-up event. Execute loops while not terminated:
// one pass, then WaitForPeriod for the rest of the period; a signalled event ends the loop at once.
#include <cstdint>

#include "common/Thread.h"

class TWaitableThread : public TThread {
public:
  ~TWaitableThread() override;
  // Sets Event, terminates the thread and waits for Execute to return (on the GUI thread serving the
  // thread's synchronised calls meanwhile). Derived classes call it
  // in their destructors, before their own members go; calling it again does nothing.
  void Stop();
  TEvent Event;

protected:
  // Waits for the rest of a period that began at PassStartTick (the platform clock's tick count).
  // True when the event woke the thread: the caller leaves its loop.
  bool WaitForPeriod(uint64_t PassStartTick, int64_t PeriodMs);
};
