#pragma once
// Stand-ins for the tick's parts that come with later work: no monitored entry yet, and pending
// totals that keep nothing.
#include "engine/SamplingTick.h"

class TNoAdapters : public ITickAdapters {
public:
  bool AddressChangeCompleted() override { return false; }
  void HandleAddressChange() override {}
  const TAdapterEntry* GetCurrentAdapter() override { return nullptr; }
  bool IsNetworkExcluded() override { return false; }
  TCounterReading ReadCounters(const TAdapterEntry&, bool) override { return {}; }
};

class TNoPendingTotals : public IPendingTotals {
public:
  void AddTraffic(uint64_t, uint64_t, uint32_t, bool) override {}
  void FlushUsage(bool) override {}
  THourStatus GetCurrentHourStatus() override { return hsOnPeakHour; }
  void SetRowUser(const std::string&) override {}
};
