#pragma once
// The worker threads of ping and trace route and the GUI side's hold on one run. A row goes to the
// GUI thread by a synchronised call, so the worker waits until it was shown. A run that ends by
// itself hands its end to the GUI thread, which runs the end handler and frees the thread; a run that
// is stopped is waited for and freed by the one who stopped it. Either way the thread is freed once.
#include <functional>
#include <memory>

#include "common/CallQueue.h"
#include "common/Thread.h"
#include "tools/PingTrace.h"

class TToolThread : public TThread {
public:
  // GUI thread, for each row; set before Start.
  std::function<void(const TToolRow&)> OnRow;
  TToolRunResult ReturnValue() const { return FReturnValue.load(); }

protected:
  explicit TToolThread(std::unique_ptr<IPingNetwork> Network, TCallQueue& Queue)
      : FNetwork(std::move(Network)), FQueue(Queue) {}
  virtual TToolRunResult Run(IPingNetwork& Network) = 0;
  void AddRow(const TToolRow& Row);

private:
  friend class TToolRun;
  void Execute() final;
  std::unique_ptr<IPingNetwork> FNetwork;
  TCallQueue& FQueue;
  std::atomic<TToolRunResult> FReturnValue{trDone};
  std::function<void()> FEndCall;  // queued when Execute is done
};

// A thread running one of the echo series below with its parameters.
template <class TParams, TToolRunResult (*RunSeries)(const TParams&, IPingNetwork&, const TStopCheck&, const TRowSink&)>
class TEchoSeriesThread : public TToolThread {
public:
  TEchoSeriesThread(TParams Params, std::unique_ptr<IPingNetwork> Network, TCallQueue& Queue = GuiCallQueue())
      : TToolThread(std::move(Network), Queue), FParams(std::move(Params)) {}
  ~TEchoSeriesThread() override {
    Terminate();
    WaitFor();
  }

protected:
  TToolRunResult Run(IPingNetwork& Network) override {
    return RunSeries(FParams, Network, [this] { return Terminated(); }, [this](const TToolRow& R) { AddRow(R); });
  }

private:
  TParams FParams;
};

using TPingThread = TEchoSeriesThread<TPingParams, RunPing>;
using TTraceThread = TEchoSeriesThread<TTraceParams, RunTrace>;

// One window's run, used on the GUI thread only.
class TToolRun {
public:
  explicit TToolRun(TCallQueue& Queue = GuiCallQueue()) : FQueue(Queue) {}
  // Stops a run still active.
  ~TToolRun();
  TToolRun(const TToolRun&) = delete;
  TToolRun& operator=(const TToolRun&) = delete;

  // Takes the thread and starts it. OnEnd runs when the run ends by itself, after the thread was
  // forgotten and freed (Active() is false there).
  void Start(std::unique_ptr<TToolThread> Thread, std::function<void(TToolRunResult)> OnEnd);
  bool Active() const { return FThread != nullptr; }
  // Tells the run to stop and waits for it, serving its rows meanwhile; no end handler runs. Rows
  // still coming in call OnRow until the thread has ended. Nothing when no run is active.
  void Stop();

private:
  struct TState {
    TToolRun* Owner = nullptr;  // cleared when the run is no longer this holder's
  };
  void EndedByItself();
  TCallQueue& FQueue;
  std::unique_ptr<TToolThread> FThread;
  std::function<void(TToolRunResult)> FOnEnd;
  std::shared_ptr<TState> FState;
};
