#pragma once
// The process-wide settings variables, one per key, holding their defaults from process start so
// that anything running before the settings load (the usage database) already sees them.
#include <cstdint>

extern int32_t MaxMeanSamples;  // the displayed rate is the mean of this many one-second deltas
extern uint8_t VolumeMult;      // kilo base of volumes: 0 is 1024, 1 is 1000

// unit formatting
extern uint8_t VolumeUnit;           // 0 automatic, 1 GB, 2 MB, 3 KB, 4 bytes, 5 TB
extern uint8_t RateUnit;             // 0 automatic, 1 kilo, 2 mega, 3 giga
extern bool UseThousandSeparator;
extern int32_t NumberOfDecimals;     // 0 chooses by the size of the value
