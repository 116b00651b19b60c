#include "ui/win32/ModalJob.h"

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

#include "common/CallQueue.h"
#include "ui/win32/Application.h"

namespace {

struct TJobState {
  std::atomic<bool> Done{false};
  std::exception_ptr Error;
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
    Queue([] {});
  });
  while (!State->Done && !Application().Terminated() && !(Cancelled && Cancelled())) Application().HandleMessage();
  if (!State->Done) {
    if (Cancel) Cancel();
    Worker.detach();
    return false;
  }
  Worker.join();
  if (State->Error) std::rethrow_exception(State->Error);
  return true;
}
