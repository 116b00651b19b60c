#pragma once
// Reads the connection tables with their owners on a thread of its own: the owner lookup of every
// row is the costly part of a refresh, and it never holds up the window. Each snapshot is handed to
// the GUI thread.
#include <cstdint>
#include <functional>
#include <memory>

#include "common/CallQueue.h"
#include "common/Thread.h"
#include "tools/NetStatTree.h"

class TNetStatReader {
public:
  // OnSnapshot runs on the GUI thread of Calls.
  using TOnSnapshot = std::function<void(const TNetStatSnapshot& Snapshot, bool OnlyEstablished)>;
  TNetStatReader(std::shared_ptr<const INetStatTables> Tables, TOnSnapshot OnSnapshot,
                 TCallQueue& Calls = GuiCallQueue());
  // GUI thread; returns at once. A read under way ends on its own thread, which then touches nothing
  // but what it shares with this object (the tables among it); its snapshot goes nowhere.
  ~TNetStatReader();
  TNetStatReader(const TNetStatReader&) = delete;
  TNetStatReader& operator=(const TNetStatReader&) = delete;

  // GUI thread: a read. One asked for while another runs follows it once, with the latest options.
  void Request(bool OnlyEstablished);
  // GUI thread: the requests so far, and the latest one whose snapshot came (a snapshot answers
  // every request made before its read began).
  uint64_t Asked() const;
  uint64_t Answered() const { return FDelivered; }

  struct TShared;

private:
  void Deliver(uint64_t Number, const TNetStatSnapshot& Snapshot, bool OnlyEstablished);
  const TOnSnapshot FOnSnapshot;
  std::shared_ptr<TShared> FShared;
  TAbandonableThread FThread;  // started by the first request; left to end alone with this object
  uint64_t FDelivered = 0;  // GUI thread: the request whose snapshot came last
};
