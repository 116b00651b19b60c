#pragma once
// The tick's pending totals in the usage database, each call under the database lock (the LAN
// exchange and the dial-up logger share the database from their threads).
#include "engine/DiskDB.h"
#include "engine/SamplingTick.h"

class TDiskDBTotals : public IPendingTotals {
public:
  explicit TDiskDBTotals(TDiskDB& DB) : FDB(DB) {}
  void AddTraffic(uint64_t In, uint64_t Out, uint32_t DialupSeconds, bool Pending) override {
    TSQLiteLock Lock(FDB);
    FDB.AddTraffic(In, Out, DialupSeconds, Pending);
  }
  void FlushUsage(bool Brief) override {
    TSQLiteLock Lock(FDB);
    if (Brief) FDB.TryFlushUsage(TickFlushWaitMs);
    else FDB.FlushUsage();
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
};
