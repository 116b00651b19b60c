#include "common/Thread.h"

#include <chrono>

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
  FSignaled = false;
  return wrSignaled;
}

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
  if (FThreads >= FLimit) return;
  ++FThreads;
  std::thread([this] { Work(); }).detach();
}

void TJobThreads::Work() {
  for (;;) {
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
