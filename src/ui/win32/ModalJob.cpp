#include "ui/win32/ModalJob.h"

#include <atomic>
#include <memory>

#include "common/CallQueue.h"
#include "common/Thread.h"
#include "ui/win32/Application.h"

bool RunModalJob(std::function<void()> Job, const std::function<bool()>& Cancelled,
                 const std::function<void()>& Cancel) {
  auto Done = std::make_shared<std::atomic<bool>>(false);
  // The end wakes the GUI thread's wait for a message; a job given up queues nothing (the program
  // may be on its way out by then).
  TAbandonableThread Worker(std::move(Job), [Done] {
    *Done = true;
    Queue([] {});
  });
  while (!*Done && !Application().Terminated() && !(Cancelled && Cancelled())) Application().HandleMessage();
  if (!*Done) {
    Worker.Abandon();
    if (Cancel) Cancel();
    return false;
  }
  Worker.Join();
  return true;
}
