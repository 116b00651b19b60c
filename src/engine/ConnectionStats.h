#pragma once
// Byte totals and live rates of one connection. The capture thread adds frames, the table's timer
// samples once a second, netstat reads the rates; all of it under the owning table's lock.
#include <cstdint>

#include "engine/CalcMean.h"

// The 32-bit millisecond tick of the process clock; ages are taken as unsigned 32-bit
// differences of it, so its wrap-around after 49.7 days does no harm.
uint32_t TickCount32();

class TConnectionStats {
public:
  // Rate windows of MaxMeanSamples samples, as that setting stands now (read under its lock, as
  // the capture thread creates entries).
  TConnectionStats();
  explicit TConnectionStats(int32_t MaxSamples);

  uint64_t BytesIn() const { return FBytesIn; }
  uint64_t BytesOut() const { return FBytesOut; }
  // The totals at the previous sample; 0 until a sample has seen traffic in that direction.
  uint64_t PrevBytesIn() const { return FPrevBytesIn; }
  uint64_t PrevBytesOut() const { return FPrevBytesOut; }
  // Per-second deltas; their GetMean is the rate in bytes per second.
  const TCalcMean& RateIn() const { return FRateIn; }
  const TCalcMean& RateOut() const { return FRateOut; }
  // When either total last changed (at creation until then).
  uint32_t LastActivity() const { return FLastActivity; }

  // Store a new total (the old one plus a frame's bytes) and mark the entry active.
  void SetBytesIn(uint64_t Total);
  void SetBytesOut(uint64_t Total);

  // Once a second: a direction that has carried traffic adds its delta since the last sample.
  void Sample();

private:
  uint64_t FPrevBytesIn = 0, FPrevBytesOut = 0;
  TCalcMean FRateIn, FRateOut;
  uint64_t FBytesIn = 0, FBytesOut = 0;
  uint32_t FLastActivity;
};
