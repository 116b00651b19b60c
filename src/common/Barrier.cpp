#include "common/Barrier.h"

#include <mutex>

namespace {
std::mutex HandlerMutex;
TExceptionHandler& Handler() {
  static TExceptionHandler H;
  return H;
}
}  // namespace

void SetExceptionHandler(TExceptionHandler H) {
  std::lock_guard Lock(HandlerMutex);
  Handler() = std::move(H);
}

void HandleCurrentException() noexcept {
  try {
    TExceptionHandler H;
    {
      std::lock_guard Lock(HandlerMutex);
      H = Handler();
    }
    if (H) H(std::current_exception());
  } catch (...) {
    // The handler failed in turn (no memory for the box): nothing more can be done here.
  }
}
