/*
 * Hands calls from worker threads to the GUI thread through one list guarded by FMutex. Adding a
 * call signals FWork and then Wake; Process takes the waiting calls and runs them, and FDone
 * releases a worker whose synchronised call has run. Closing the queue releases such workers with
 * EAbort instead.
 */
#include "common/CallQueue.h"

#include "common/Barrier.h"
#include "common/Exceptions.h"
#include "common/Thread.h"

void TCallQueue::SetWake(std::function<void()> Wake) {
  std::lock_guard Lock(FMutex);
  FWake = std::move(Wake);
}

void TCallQueue::SetGuiThread(std::thread::id Id) { FGuiThread = Id; }

bool TCallQueue::OnGuiThread() const { return std::this_thread::get_id() == FGuiThread; }

bool TCallQueue::Add(TCall Call) {
  std::function<void()> Wake;
  {
    std::lock_guard Lock(FMutex);
    if (FClosed) return false;
    FCalls.push_back(std::move(Call));
    // Wake is copied under the lock and run after it is released, so that it may use the queue
    // itself without blocking on FMutex.
    Wake = FWake;
  }
  FWork.notify_all();
  if (Wake) Wake();
  return true;
}

void TCallQueue::Queue(TProc Proc) {
  Add({std::move(Proc), nullptr});  // dropped once the queue closed
}

void TCallQueue::Synchronize(TProc Proc) {
  if (OnGuiThread()) {
    Proc();
    return;
  }
  auto State = std::make_shared<TSyncState>();
  if (!Add({std::move(Proc), State})) throw EAbort();
  std::unique_lock Lock(FMutex);
  FDone.wait(Lock, [&] { return State->Done; });
  if (State->Error) std::rethrow_exception(State->Error);
}

bool TCallQueue::Process() {
  std::deque<TCall> Calls;
  {
    std::lock_guard Lock(FMutex);
    if (FClosed) return false;
    // The swap lets calls run without the lock, so they may add further calls; those wait for the
    // next round.
    Calls.swap(FCalls);
  }
  for (TCall& Call : Calls) {
    if (!Call.Sync) {
      RunGuarded(Call.Proc);
      continue;
    }
    std::exception_ptr Error;
    try {
      Call.Proc();
    } catch (...) {
      Error = std::current_exception();
    }
    {
      std::lock_guard Lock(FMutex);
      Call.Sync->Error = Error;
      Call.Sync->Done = true;
    }
    FDone.notify_all();
  }
  return !Calls.empty();
}

void TCallQueue::WaitServing(const std::function<bool()>& Done) {
  for (;;) {
    Process();
    if (Done()) return;
    std::unique_lock Lock(FMutex);
    // The thread may end without a call; look again now and then.
    FWork.wait_for(Lock, std::chrono::milliseconds(20), [&] { return !FCalls.empty(); });
  }
}

void TCallQueue::WaitForThread(TThread& Thread) {
  // A thread that was never started is not served for, as the loop ends only when Finished()
  // holds.
  if (Thread.Started()) WaitServing([&] { return Thread.Finished(); });
  Thread.WaitFor();
}

void TCallQueue::Close() {
  std::deque<TCall> Calls;
  {
    std::lock_guard Lock(FMutex);
    FClosed = true;
    // Calls outlives the lock, so what the dropped calls captured is destroyed after FMutex is
    // released. Queued calls have no waiting worker and simply vanish.
    Calls.swap(FCalls);
    for (TCall& Call : Calls)
      if (Call.Sync) {
        Call.Sync->Error = std::make_exception_ptr(EAbort());
        Call.Sync->Done = true;
      }
  }
  FDone.notify_all();
}

TCallQueue& GuiCallQueue() {
  // Never destroyed: threads that process-wide objects stop during the static destruction at exit
  // still serve and close it.
  static TCallQueue* Q = new TCallQueue;
  return *Q;
}
