#pragma once
// The main window's tick on one steady interface: 1000 bytes received and 500 sent every second.
#include "engine/SamplingTick.h"

struct TCountingAdapters : ITickAdapters {
  TAdapterEntry Entry{"eth", "{G}", {}, {}, akInterface, 1, true};
  int Reads = 0;
  bool AddressChangeCompleted() override { return false; }
  void HandleAddressChange() override {}
  const TAdapterEntry* GetCurrentAdapter() override { return &Entry; }
  bool IsNetworkExcluded() override { return false; }
  TCounterReading ReadCounters(const TAdapterEntry&, bool) override {
    ++Reads;
    return {1000u * Reads, 500u * Reads, true};
  }
};
