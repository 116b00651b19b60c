#pragma once
// Reads of the usage database that take longer than a frame. Each runs on a worker through a
// connection of its own (WAL lets it read while the shared one writes) and hands its answer to the
// GUI thread through the call queue; a later read of the same object, or the object's end, drops an
// earlier answer. A database that a second connection cannot reach (in memory) is read at once, on
// the GUI thread, under the shared connection's lock.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "common/SQLiteDB.h"

class TBackgroundRead {
public:
  // What the GUI thread does with a read's answer.
  using TAnswer = std::function<void()>;
  // Runs on the worker, with the connection and whether its sums are current; it owns what it uses
  // and reads no setting. A failure is raised again on the GUI thread.
  using TRead = std::function<TAnswer(TSQLiteDB& DB, bool Summed)>;

  TBackgroundRead() = default;
  ~TBackgroundRead();
  TBackgroundRead(const TBackgroundRead&) = delete;
  TBackgroundRead& operator=(const TBackgroundRead&) = delete;

  void Start(TRead Read);
  // A read's answer is awaited.
  bool Busy() const { return FState->Busy; }
  // Where a failed read's error goes on the GUI thread; none raises it there (the error box).
  void SetOnError(std::function<void(std::exception_ptr Error)> OnError) { FState->OnError = std::move(OnError); }

private:
  // Shared with the workers, used on the GUI thread only.
  struct TState {
    bool Alive = true;
    bool Busy = false;
    uint64_t Generation = 0;  // the read whose answer is taken
    std::function<void(std::exception_ptr)> OnError;
  };
  std::shared_ptr<TState> FState = std::make_shared<TState>();
};
