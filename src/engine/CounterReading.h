#pragma once
// One reading of a monitored entry's received and sent totals.
#include <cstdint>

struct TCounterReading {
  uint64_t In = 0;
  uint64_t Out = 0;
  // The counters were read. A failed read is no reading at all, while a counter that is really 0
  // (a link that has only received so far) is one.
  bool Valid = false;
};
