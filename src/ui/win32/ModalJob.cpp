#include "ui/win32/ModalJob.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "common/CallQueue.h"
#include "ui/win32/Application.h"

namespace {

struct TJobState {
  std::atomic<bool> Done{false};
  std::exception_ptr Error;
  // Set under the lock when the wait is given up: a job left to finish alone then touches nothing
  // process-wide, the call queue included (the program may be on its way out by then).
  std::mutex Lock;
  bool Abandoned = false;
};

}  // namespace

bool RunModalJob(std::function<void()> Job, const std::function<bool()>& Cancelled,
                 const std::function<void()>& Cancel) {
  auto State = std::make_shared<TJobState>();
  std::thread Worker([State, Job = std::move(Job)] {
    try {
      Job();
    } catch (...) {
      State->Error = std::current_exception();
    }
    State->Done = true;
    // Wakes the GUI thread's wait for a message.
    std::lock_guard G(State->Lock);
    if (!State->Abandoned) Queue([] {});
  });
  while (!State->Done && !Application().Terminated() && !(Cancelled && Cancelled())) Application().HandleMessage();
  if (!State->Done) {
    {
      std::lock_guard G(State->Lock);
      State->Abandoned = true;
    }
    if (Cancel) Cancel();
    Worker.detach();
    return false;
  }
  Worker.join();
  if (State->Error) std::rethrow_exception(State->Error);
  return true;
}
