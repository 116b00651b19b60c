#pragma once
// The program's thread classes over std::thread.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// An auto-reset event: SetEvent releases one wait (or the next one), then resets.
class TEvent {
public:
  enum TWaitResult { wrSignaled, wrTimeout };
  void SetEvent();
  void ResetEvent();
  // Waits up to Milliseconds for the event; a negative value waits without limit.
  TWaitResult WaitFor(int64_t Milliseconds);

private:
  std::mutex FMutex;
  std::condition_variable FCond;
  bool FSignaled = false;
};

// A thread object: construct, then Start(); Stop() or the owner's destructor ends it.
// Execute runs on the new thread and must return once Terminated() is true. An exception that
// leaves Execute is kept in FatalMessage() and ends the thread, never the process.
class TThread {
public:
  TThread() = default;
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void Start();
  // Sets the terminated flag; Execute sees it at its next check.
  virtual void Terminate();
  // Waits until Execute has returned (at once when the thread never started).
  void WaitFor();
  bool Terminated() const noexcept { return FTerminated.load(); }
  bool Started() const noexcept { return FThread.joinable(); }
  bool Finished() const noexcept { return FFinished.load(); }
  std::string FatalMessage() const;

protected:
  virtual void Execute() = 0;

private:
  void Run() noexcept;
  std::thread FThread;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  mutable std::mutex FMessageMutex;
  std::string FFatalMessage;
};

// Short background jobs on at most Limit threads of their own, started when a job comes and ended
// once no job waits, so that a burst of jobs never becomes a burst of threads. Jobs run in the
// order they came; an exception of one is dropped. The destructor drops the jobs still waiting and
// waits for the running ones.
class TJobThreads {
public:
  explicit TJobThreads(size_t Limit) : FLimit(Limit) {}
  ~TJobThreads();
  TJobThreads(const TJobThreads&) = delete;
  TJobThreads& operator=(const TJobThreads&) = delete;
  void Add(std::function<void()> Job);

private:
  void Work();
  const size_t FLimit;
  std::mutex FLock;
  std::condition_variable FIdle;  // the last thread ended
  std::deque<std::function<void()>> FJobs;
  size_t FThreads = 0;
};

// A job on a thread of its own that its owner may leave to finish alone: a wait on the network that a
// cancel or a closed window gave up. The job owns what it uses (copies, shared pointers, process-wide
// objects). Finished, when given, runs on the thread after the job unless the thread was abandoned
// by then: the two are decided under one lock, so once Abandon returns, Finished never starts (it
// wakes or queues to an owner that may be gone). An exception of the job is kept for Join.
// Destroying the object abandons a job that still runs; one that ended is joined.
class TAbandonableThread {
public:
  TAbandonableThread() = default;
  explicit TAbandonableThread(std::function<void()> Job, std::function<void()> Finished = {});
  ~TAbandonableThread();
  TAbandonableThread(TAbandonableThread&& Other) noexcept = default;
  TAbandonableThread& operator=(TAbandonableThread&& Other) noexcept;

  bool Running() const noexcept { return FThread.joinable(); }
  // The job (and Finished) ended; false for no job.
  bool Done() const;
  // Waits for the end of the job, then raises its exception, if any.
  void Join();
  // Leaves the job to finish alone; the process's exit waits for it a while.
  void Abandon();

private:
  struct TState;
  std::shared_ptr<TState> FState;
  std::thread FThread;
};

// At the process's end: waits up to Milliseconds for the abandoned jobs still running; true when
// none is left. A job that is still running then may use objects that static destruction frees, so
// the caller leaves the process without running it.
bool WaitForAbandonedThreads(int64_t Milliseconds);
