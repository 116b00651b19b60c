#pragma once
// Calls from worker threads to the GUI thread. Synchronize blocks the worker until the GUI thread ran
// the call (its exception is raised again in the worker); Queue returns at once. The GUI side runs
// the calls from its message loop (woken through Wake) and while it waits for a thread, so a worker
// blocked in Synchronize never deadlocks a shutdown that waits for it.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TThread;

class TCallQueue {
public:
  using TProc = std::function<void()>;

  // Wake runs on the adding thread after each call was added (posts a message to the GUI thread).
  void SetWake(std::function<void()> Wake);
  // The thread that runs the calls; Synchronize on it runs the call directly.
  void SetGuiThread(std::thread::id Id);

  void Queue(TProc Proc);
  void Synchronize(TProc Proc);
  // GUI thread: runs every call waiting now; true when it ran one. An exception of a queued call goes
  // to the exception barrier; one of a synchronised call goes back to its worker.
  bool Process();
  // GUI thread: serves calls until Done() holds.
  void WaitServing(const std::function<bool()>& Done);
  // GUI thread: waits for Thread to end while serving its calls, then joins it.
  void WaitForThread(TThread& Thread);
  // No more calls are run: waiting and later synchronised calls end with EAbort in their workers.
  void Close();
  // The caller is the thread that runs the calls.
  bool OnGuiThread() const;

private:
  struct TSyncState {
    bool Done = false;
    std::exception_ptr Error;
  };
  struct TCall {
    TProc Proc;
    std::shared_ptr<TSyncState> Sync;  // null for a queued call
  };
  bool Add(TCall Call);  // false once closed

  std::mutex FMutex;
  std::condition_variable FWork;  // GUI side: a call arrived
  std::condition_variable FDone;  // worker side: a synchronised call ran
  std::deque<TCall> FCalls;
  std::function<void()> FWake;
  // None until set: a call made before the GUI thread exists waits for it, never runs on the caller.
  std::atomic<std::thread::id> FGuiThread{};
  bool FClosed = false;
};

// The queue of the program's GUI thread.
TCallQueue& GuiCallQueue();
inline void Synchronize(TCallQueue::TProc Proc) { GuiCallQueue().Synchronize(std::move(Proc)); }
inline void Queue(TCallQueue::TProc Proc) { GuiCallQueue().Queue(std::move(Proc)); }
