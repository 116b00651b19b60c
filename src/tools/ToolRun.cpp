#include "tools/ToolRun.h"

#include "common/Exceptions.h"

void TToolThread::AddRow(const TToolRow& Row) {
  FQueue.Synchronize([this, &Row] {
    if (OnRow) OnRow(Row);
  });
}

void TToolThread::Execute() {
  try {
    FReturnValue = Run(*FNetwork);
  } catch (...) {
    // The end still reaches the window, so it never stays in "Stop"; the thread's message keeps why.
    if (FEndCall) FQueue.Queue(FEndCall);
    throw;
  }
  if (FEndCall) FQueue.Queue(FEndCall);
}

TToolRun::~TToolRun() {
  try {
    Stop();
  } catch (...) {
    // a destructor never raises; the thread is freed below in any case
  }
  if (FState) FState->Owner = nullptr;
}

void TToolRun::Start(std::unique_ptr<TToolThread> Thread, std::function<void(TToolRunResult)> OnEnd) {
  TFX_ASSERT(Thread && !FThread);
  FState = std::make_shared<TState>();
  FState->Owner = this;
  Thread->FEndCall = [State = FState] {
    if (State->Owner) State->Owner->EndedByItself();
  };
  FOnEnd = std::move(OnEnd);
  FThread = std::move(Thread);
  FThread->Start();
}

void TToolRun::EndedByItself() {
  // Forget the run first: the end handler may show a message box, and the next Start must find the
  // window idle.
  std::unique_ptr<TToolThread> Thread = std::move(FThread);
  auto OnEnd = std::move(FOnEnd);
  FState->Owner = nullptr;
  FState.reset();
  Thread->WaitFor();  // Execute has returned or is just returning
  const TToolRunResult Result = Thread->ReturnValue();
  Thread.reset();
  if (OnEnd) OnEnd(Result);
}

void TToolRun::Stop() {
  if (!FThread) return;
  // The end call may be queued already or come while waiting: it must find no owner.
  FState->Owner = nullptr;
  FState.reset();
  FOnEnd = nullptr;
  FThread->Terminate();
  FQueue.WaitForThread(*FThread);
  FThread.reset();
}
