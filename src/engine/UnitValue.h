#pragma once
// An amount with its unit: a notification's volume condition or time window.
#include <cstdint>

struct TUnitValue {
  uint32_t Value = 0;
  uint8_t UnitIndex = 0;

  // Units 0 seconds, 1 minutes, 2 hours; 32-bit, so large values wrap.
  uint32_t ToSeconds() const;
  // Units 0 KB, 1 MB, 2 GB at the kilo base of VolumeMult, 3 bytes.
  uint64_t ToBytes() const;
};
