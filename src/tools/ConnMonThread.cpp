#include "tools/ConnMonThread.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/DateTime.h"
#include "engine/DiskDB.h"
#include "tools/ConnMonHosts.h"

// Defined here, before the thread, so that at the process's end a thread nobody stopped goes first.
TConnMonHostList ConnMonHosts;

namespace {
std::mutex ThreadMutex;
std::unique_ptr<TConnMonThread> Thread;

// Frees the database's one prepared statement on every way out.
struct TQueryGuard {
  TSQLiteDB& DB;
  ~TQueryGuard() {
    if (DB.QueryOpen()) DB.FreeQuery();
  }
};
}  // namespace

uint32_t ConnMonEchoPeriod(uint32_t TimeOut, uint32_t Retries) {
  // 60 seconds with 2 retries gives 30. With 10 and 20 the division gives 0, which is raised to 1
  // because Tick uses the result as a divisor.
  return std::max<uint32_t>(TimeOut / std::max<uint32_t>(Retries, 1), 1);
}

// Stops here, not in the base class, because the running loop uses members that are destroyed
// before the base destructor runs.
TConnMonThread::~TConnMonThread() { Stop(); }

void TConnMonThread::ResolveAll() {
  // A lookup may take a DNS time-out: it runs without the list's lock, which the window and the
  // settings save take. The names are taken under it, and each answer goes back under it.
  std::vector<std::pair<uint64_t, std::string>> Names;
  {
    TConnMonLock L(ConnMonHosts);
    for (size_t I = 0; I < ConnMonHosts.Count(); ++I) {
      // An empty name is never asked: the system resolver answers it with this computer's own
      // addresses, which would always look reachable.
      const TConnMonHostItem& Item = ConnMonHosts[I];
      if (!Item.HostName().empty()) Names.emplace_back(Item.Id(), Item.HostName());
    }
  }
  for (const auto& [Asked, Name] : Names) {
    uint32_t Addr = 0;
    if (!ConnMonNetwork().ResolveV4(Name, Addr)) continue;
    TConnMonLock L(ConnMonHosts);
    // The window may have deleted the host meanwhile; then the answer is dropped.
    for (size_t I = 0; I < ConnMonHosts.Count(); ++I) {
      TConnMonHostItem& Item = ConnMonHosts[I];
      if (Item.Id() == Asked) {
        Item.Addr = TIPAddr(Addr);
        break;
      }
    }
  }
}

void TConnMonThread::PingAll() { ConnMonHosts.EchoRound(); }

void TConnMonThread::LogEvent(char Kind) {
  TFX_ASSERT(DiskDB);
  TSQLiteLock L(*DiskDB);
  // Declared after the lock, so it is destroyed first and the statement is freed while the
  // database is still locked.
  TQueryGuard Q{*DiskDB};
  DiskDB->OpenQuery("INSERT INTO event (EVENT_DATE, EVENT_TYPE) VALUES (:EVENT_DATE, :EVENT_TYPE)");
  DiskDB->SetParamByNameAsDateTime("EVENT_DATE", Now());
  DiskDB->SetParamByNameAsString("EVENT_TYPE", std::string(1, Kind));
  DiskDB->Exec();
}

void TConnMonThread::Tick() {
  if (!ConnMonHosts.Enabled.load()) return;  // the count stands still while monitoring is off
  const uint32_t TimeOut = ConnMonHosts.TimeOut.load();
  const uint32_t Retries = ConnMonHosts.Retries.load();
  const uint32_t T = FTicks.load();
  // With a TimeOut of 60, names are resolved at tick 0, 60 and 120; with 2 retries the rounds come
  // at 0, 30, 60 and so on.
  if (!Terminated() && (T == 0 || T - FLastResolveTick.load() >= TimeOut)) {
    FLastResolveTick = T;
    ResolveAll();
  }
  if (!Terminated() && T % ConnMonEchoPeriod(TimeOut, Retries) == 0) {
    PingAll();
    TConnMonLock L(ConnMonHosts);
    UpdateConnState(TimeOut);
  }
  // Reached only when the pass did not throw; after an exception the next second repeats the same
  // tick number.
  FTicks = T + 1;
}

void TConnMonThread::UpdateConnState(uint32_t TimeOut) {
  const size_t Count = ConnMonHosts.Count();
  auto Lasted = [TimeOut](const TConnMonHostItem& Item, uint8_t State) {
    return Item.State == State && Item.SecondsSinceChange() >= TimeOut;
  };
  switch (FConnState.load()) {
    case cnOnline: {
      size_t Down = 0;
      for (size_t I = 0; I < Count; ++I) Down += Lasted(ConnMonHosts[I], hstUnreachable) ? 1 : 0;
      // Going offline takes every host down for TimeOut seconds, while coming back takes a single
      // host that has been up that long.
      if (Down == Count) {
        LogEvent('E');
        // Set after the row is written, so a failed insert leaves the state unchanged.
        FConnState = cnOffline;
      }
      break;
    }
    case cnOffline:
      for (size_t I = 0; I < Count; ++I)
        if (Lasted(ConnMonHosts[I], hstReachable)) {
          LogEvent('S');
          FConnState = cnOnline;
          break;
        }
      break;
    default: {
      // The first verdict waits for no duration and logs nothing. One host that is not unreachable
      // is enough for online.
      bool AllDown = true;
      for (size_t I = 0; I < Count; ++I) AllDown = AllDown && ConnMonHosts[I].State == hstUnreachable;
      FConnState = AllDown ? cnOffline : cnOnline;
      break;
    }
  }
}

void TConnMonThread::Execute() {
  while (!Terminated()) {
    // Off, it sleeps until the switch or Stop wakes it: an idle program has no wake-up of its own here.
    const int64_t Wait = ConnMonHosts.Enabled.load() ? 1000 : -1;
    if (Event.WaitFor(Wait) == TEvent::wrSignaled || Terminated()) continue;
    try {
      Tick();
    } catch (const ESQLiteException&) {
      throw;
    } catch (const std::exception&) {
      // this pass is lost; the next second tries again
    }
  }
}

namespace {
// Made and started the first time monitoring is on, woken when it comes on again.
void RunConnMonThread() {
  std::lock_guard<std::mutex> G(ThreadMutex);
  if (Thread) {
    Thread->Event.SetEvent();
    return;
  }
  Thread = std::make_unique<TConnMonThread>();
  Thread->Start();
}
}  // namespace

void StartConnMonThread() {
  ConnMonHosts.Enabled.SetWake(RunConnMonThread);
  if (ConnMonHosts.Enabled) RunConnMonThread();
}

void StopConnMonThread() {
  ConnMonHosts.Enabled.SetWake(nullptr);
  std::unique_ptr<TConnMonThread> T;
  {
    std::lock_guard<std::mutex> G(ThreadMutex);
    T = std::move(Thread);
  }
  T.reset();  // stops and joins
}

TConnMonThread* ConnMonThread() {
  std::lock_guard<std::mutex> G(ThreadMutex);
  return Thread.get();
}
