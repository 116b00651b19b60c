#pragma once
// The exception barrier: no exception leaves a window procedure, a timer callback or a queued call.
// What is caught goes to the handler the application installed (an error box), or is dropped.
#include <exception>
#include <functional>

using TExceptionHandler = std::function<void(std::exception_ptr)>;

void SetExceptionHandler(TExceptionHandler Handler);
// Passes the exception being handled to the handler; never throws.
void HandleCurrentException() noexcept;

// Runs Proc; true when it returned normally.
template <class F> bool RunGuarded(F&& Proc) noexcept {
  try {
    Proc();
    return true;
  } catch (...) {
    HandleCurrentException();
    return false;
  }
}
