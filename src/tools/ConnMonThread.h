#pragma once
// The connection monitor's thread: once a counted second it may resolve the hosts of ConnMonHosts
// and ping them, and it writes each change of the connection between online and offline as a row of
// the usage database's table "event" ("E" went offline, "S" came back online).
#include <atomic>
#include <cstdint>

#include "engine/WaitableThread.h"

enum TConnMonConnState : uint8_t {
  cnUnknown = 0,  // nothing evaluated yet
  cnOnline = 1,
  cnOffline = 2,
};

// Seconds between echo rounds: TimeOut div Retries, at least 1; a Retries of 0 counts as 1.
uint32_t ConnMonEchoPeriod(uint32_t TimeOut, uint32_t Retries);

class TConnMonThread : public TWaitableThread {
public:
  ~TConnMonThread() override;

  // Each takes the list's lock itself and needs no thread; the window's "Ping Now" runs them on the
  // GUI thread.
  static void ResolveAll();
  static void PingAll();
  // One row of the table "event" with the current local time; Kind is 'E' or 'S'.
  static void LogEvent(char Kind);

  // One counted second of the loop (the thread runs it after each full one-second wait): nothing
  // while monitoring is off; else the resolution and the round that are due, the connection's
  // state, and the tick count.
  void Tick();

  uint32_t Ticks() const { return FTicks.load(); }
  uint32_t LastResolveTick() const { return FLastResolveTick.load(); }
  uint8_t ConnState() const { return FConnState.load(); }

protected:
  // A database error while logging ends the thread (the pass's other errors are dropped).
  void Execute() override;

private:
  // The connection's state from the hosts' states; the caller holds the list's lock.
  void UpdateConnState(uint32_t TimeOut);

  std::atomic<uint32_t> FTicks{0};
  std::atomic<uint32_t> FLastResolveTick{0};
  std::atomic<uint8_t> FConnState{cnUnknown};
};

// The process's monitor thread, made once the settings are loaded: at once when monitoring is on,
// else when it is first switched on (a program that never monitors has none; a second call does
// nothing). Stopped and freed before the usage database closes.
void StartConnMonThread();
void StopConnMonThread();
// The running thread, or nullptr.
TConnMonThread* ConnMonThread();
