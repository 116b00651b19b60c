/*
 * Runs work on background threads in three ways: a thread object that is told to stop and then
 * joined, a job queue served by detached workers that count themselves out under its lock, and a
 * single job that its owner can leave behind. That last one shares a state block between owner and
 * thread, and the block's lock settles whether the job ended or was abandoned first. Abandoned
 * jobs enter a process-wide count, which the process's exit can wait on.
 */
#include "common/Thread.h"

#include <chrono>
#include <exception>
#include <utility>

#include "common/Exceptions.h"

void TEvent::SetEvent() {
  {
    std::lock_guard Lock(FMutex);
    FSignaled = true;
  }
  FCond.notify_one();
}

void TEvent::ResetEvent() {
  std::lock_guard Lock(FMutex);
  FSignaled = false;
}

TEvent::TWaitResult TEvent::WaitFor(int64_t Milliseconds) {
  std::unique_lock Lock(FMutex);
  const auto Ready = [this] { return FSignaled; };
  if (Milliseconds < 0) {
    FCond.wait(Lock, Ready);
  } else if (!FCond.wait_for(Lock, std::chrono::milliseconds(Milliseconds), Ready)) {
    return wrTimeout;
  }
  // Cleared under the lock that saw it set, so one signal never releases two waiters.
  FSignaled = false;
  return wrSignaled;
}

// Terminate is the base version here even when a derived class overrides it, so a wake-up added by
// the override does not run and WaitFor blocks until Execute sees the flag.
TThread::~TThread() {
  // A derived class stops its thread in its own destructor, before its members go; this is the
  // last guard so a forgotten thread never outlives the object silently.
  Terminate();
  WaitFor();
}

void TThread::Start() {
  if (FThread.joinable()) return;
  FThread = std::thread(&TThread::Run, this);
}

void TThread::Terminate() { FTerminated.store(true); }

void TThread::WaitFor() {
  // A thread cannot join itself, so a call from within Execute returns at once.
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

std::string TThread::FatalMessage() const {
  std::lock_guard Lock(FMessageMutex);
  return FFatalMessage;
}

void TThread::Run() noexcept {
  try {
    Execute();
  } catch (const std::exception& E) {
    std::lock_guard Lock(FMessageMutex);
    FFatalMessage = E.what();
  } catch (...) {
    std::lock_guard Lock(FMessageMutex);
    FFatalMessage = "Unknown exception";
  }
  // Set last, so whoever sees Finished() also finds the final FatalMessage.
  FFinished.store(true);
}

TJobThreads::~TJobThreads() {
  std::unique_lock L(FLock);
  FJobs.clear();
  FIdle.wait(L, [this] { return FThreads == 0; });
}

void TJobThreads::Add(std::function<void()> Job) {
  std::lock_guard G(FLock);
  FJobs.push_back(std::move(Job));
  // With a limit of 2, five quick jobs start two threads; the other three wait in the queue for
  // them.
  if (FThreads >= FLimit) return;
  ++FThreads;
  std::thread([this] { Work(); }).detach();
}

void TJobThreads::Work() {
  for (;;) {
    // Made anew in each round, so a job's captures are destroyed before its thread counts itself
    // out.
    std::function<void()> Job;
    {
      std::lock_guard G(FLock);
      if (FJobs.empty()) {
        // Told under the lock, so the destructor cannot end the object before this thread let go.
        if (--FThreads == 0) FIdle.notify_all();
        return;
      }
      Job = std::move(FJobs.front());
      FJobs.pop_front();
    }
    try {
      Job();
    } catch (...) {
    }
  }
}

namespace {
// The abandoned jobs still running. Never freed: a job may end after static destruction began.
struct TAbandonedCount {
  std::mutex Lock;
  std::condition_variable Changed;
  size_t Running = 0;
};
TAbandonedCount& Abandoned() {
  static auto* Count = new TAbandonedCount;
  return *Count;
}
}  // namespace

struct TAbandonableThread::TState {
  std::mutex Lock;
  bool Done = false, Abandoned = false;
  std::exception_ptr Error;
};

TAbandonableThread::TAbandonableThread(std::function<void()> Job, std::function<void()> Finished)
    : FState(std::make_shared<TState>()) {
  Abandoned();  // made before any job can end
  FThread = std::thread([State = FState, Job = std::move(Job), Finished = std::move(Finished)] {
    try {
      Job();
    } catch (...) {
      State->Error = std::current_exception();
    }
    // Held while Finished runs, so Abandon waits for a Finished already begun; Finished must
    // therefore not call Done or Abandon on this object.
    std::lock_guard G(State->Lock);
    if (!State->Abandoned && Finished) {
      try {
        Finished();
      } catch (...) {
      }
    }
    State->Done = true;
    if (State->Abandoned) {
      TAbandonedCount& A = Abandoned();
      std::lock_guard C(A.Lock);
      --A.Running;
      A.Changed.notify_all();
    }
  });
}

TAbandonableThread::~TAbandonableThread() {
  if (Running()) Done() ? FThread.join() : Abandon();
}

TAbandonableThread& TAbandonableThread::operator=(TAbandonableThread&& Other) noexcept {
  if (this != &Other) {
    if (Running()) Done() ? FThread.join() : Abandon();
    FState = std::move(Other.FState);
    FThread = std::move(Other.FThread);
  }
  return *this;
}

bool TAbandonableThread::Done() const {
  if (!FState) return false;
  std::lock_guard G(FState->Lock);
  return FState->Done;
}

void TAbandonableThread::Join() {
  if (!Running()) return;
  FThread.join();
  if (FState->Error) std::rethrow_exception(std::exchange(FState->Error, nullptr));
}

void TAbandonableThread::Abandon() {
  if (!Running()) return;
  {
    std::lock_guard G(FState->Lock);
    // A job that ended first is not counted, as its thread would never count it down.
    if (!FState->Done) {
      FState->Abandoned = true;
      TAbandonedCount& A = Abandoned();
      std::lock_guard C(A.Lock);
      ++A.Running;
    }
  }
  FThread.detach();
}

bool WaitForAbandonedThreads(int64_t Milliseconds) {
  TAbandonedCount& A = Abandoned();
  std::unique_lock L(A.Lock);
  return A.Changed.wait_for(L, std::chrono::milliseconds(Milliseconds), [&] { return A.Running == 0; });
}
