#pragma once
// The process-wide settings variables, one per key, holding their defaults from process start so
// that anything running before the settings load (the usage database) already sees them.
#include <cstdint>

extern int32_t MaxMeanSamples;  // the displayed rate is the mean of this many one-second deltas
extern uint8_t VolumeMult;      // kilo base of volumes: 0 is 1024, 1 is 1000
