#pragma once
// The program's thread classes over std::thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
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
