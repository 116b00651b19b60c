#pragma once
// The base of the polling threads: a thread with a wake-up event. Execute loops while not terminated:
// one pass, then WaitForPeriod for the rest of the period; a signalled event ends the loop at once.
#include <cstdint>
#include <memory>
#include <mutex>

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

// The one instance of a process-wide polling thread: made and started on the first Get (from any
// thread), stopped and freed by Free at the end of the process.
template <class T> class TProcessThread {
public:
  T& Get() {
    std::lock_guard Guard(FLock);
    if (!FInstance) {
      FInstance = std::make_unique<T>();
      FInstance->Start();
    }
    return *FInstance;
  }
  void Free() {
    std::unique_ptr<T> Gone;
    {
      std::lock_guard Guard(FLock);
      Gone = std::move(FInstance);
    }
  }

private:
  std::mutex FLock;
  std::unique_ptr<T> FInstance;
};
