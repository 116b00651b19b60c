#pragma once
// The tick's pending totals in the usage database, each call under the database lock (the LAN
// exchange and the dial-up logger share the database from their threads).
#include <functional>
#include <utility>

#include "engine/DiskDB.h"
#include "engine/SamplingTick.h"

class TDiskDBTotals : public IPendingTotals {
public:
  // Between: what the thread does while a flush that must land (shutdown) waits for another process's
  // write; the GUI thread handles its messages.
  explicit TDiskDBTotals(TDiskDB& DB, std::function<void()> Between = nullptr) : FDB(DB), FBetween(std::move(Between)) {}
  void AddTraffic(uint64_t In, uint64_t Out, uint32_t DialupSeconds, bool Pending) override {
    TSQLiteLock Lock(FDB);
    FDB.AddTraffic(In, Out, DialupSeconds, Pending);
  }
  // The tick's flush keeps its totals for the next one; the others wait in brief steps until written.
  void FlushUsage(bool Brief) override {
    if (!Brief) return FDB.FlushUsageInSteps(TickFlushWaitMs, FBetween);
    TSQLiteLock Lock(FDB);
    FDB.TryFlushUsage(TickFlushWaitMs);
  }
  // Well within a frame: the tick runs on the GUI thread.
  static constexpr int TickFlushWaitMs = 50;
  THourStatus GetCurrentHourStatus() override {
    TSQLiteLock Lock(FDB);
    return FDB.GetCurrentHourStatus();
  }
  void SetRowUser(const std::string& UserName) override {
    TSQLiteLock Lock(FDB);
    FDB.SetRowUser(UserName);
  }

private:
  TDiskDB& FDB;
  std::function<void()> FBetween;
};
