#pragma once
// Reads the connection tables with their owners on a thread of its own: the owner lookup of every
// row is the costly part of a refresh, and it never holds up the window. Each snapshot is handed to
// the GUI thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "common/CallQueue.h"
#include "common/Thread.h"
#include "tools/NetStatTree.h"

class TNetStatReader : private TThread {
public:
  // OnSnapshot runs on the GUI thread of Calls.
  using TOnSnapshot = std::function<void(const TNetStatSnapshot& Snapshot, bool OnlyEstablished)>;
  TNetStatReader(const INetStatTables& Tables, TOnSnapshot OnSnapshot, TCallQueue& Calls = GuiCallQueue());
  // GUI thread: waits for a read under way (serving the GUI calls); no snapshot comes after.
  ~TNetStatReader() override;

  // GUI thread: a read. One asked for while another runs follows it once, with the latest options.
  void Request(bool OnlyEstablished);
  // GUI thread: the requests so far, and the latest one whose snapshot came (a snapshot answers
  // every request made before its read began).
  uint64_t Asked() const { return FAsked; }
  uint64_t Answered() const { return FDelivered; }

private:
  void Execute() override;
  const INetStatTables& FTables;
  const TOnSnapshot FOnSnapshot;
  TCallQueue& FCalls;
  TEvent FWake;
  std::mutex FLock;
  uint64_t FAsked = 0;        // requests so far; written on the GUI thread under FLock
  uint64_t FTaken = 0;        // worker: the request last read
  bool FOnlyEstablished = false;  // of the latest request, under FLock
  uint64_t FDelivered = 0;    // GUI thread: the request whose snapshot came last
  // GUI thread: cleared by the destructor, so that a snapshot still queued is dropped.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
