#include "engine/ConnectionStats.h"

#include "engine/Settings.h"
#include "platform/Clock.h"

uint32_t TickCount32() { return static_cast<uint32_t>(Clock().TickCount()); }

TConnectionStats::TConnectionStats() : TConnectionStats(CopySetting(MaxMeanSamples)) {}

// An entry is made for a frame that is about to be counted, so it starts active: left at 0 it
// would look idle for as long as the tick has run (or young again after a wrap).
TConnectionStats::TConnectionStats(int32_t MaxSamples) : FLastActivity(TickCount32()) {
  FRateIn.SetMaxSamples(MaxSamples);
  FRateOut.SetMaxSamples(MaxSamples);
}

void TConnectionStats::SetBytesIn(uint64_t Total) {
  FBytesIn = Total;
  FLastActivity = TickCount32();
}

void TConnectionStats::SetBytesOut(uint64_t Total) {
  FBytesOut = Total;
  FLastActivity = TickCount32();
}

void TConnectionStats::Sample() {
  if (FPrevBytesIn != 0) FRateIn.Add(FBytesIn - FPrevBytesIn);
  FPrevBytesIn = FBytesIn;
  if (FPrevBytesOut != 0) FRateOut.Add(FBytesOut - FPrevBytesOut);
  FPrevBytesOut = FBytesOut;
}
