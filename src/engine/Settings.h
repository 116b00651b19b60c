#pragma once
// The process-wide settings variables, one per key, holding their defaults from process start so
// that anything running before the settings load (the usage database) already sees them.
#include <cstdint>

extern int32_t MaxMeanSamples;  // the displayed rate is the mean of this many one-second deltas
extern uint8_t VolumeMult;      // kilo base of volumes: 0 is 1024, 1 is 1000

// usage database
extern int32_t PeakHourFrom;        // first on-peak hour of a new hour map
extern int32_t PeakHourTo;          // last on-peak hour of a new hour map
extern int32_t TZOffSetMins;        // minutes added to the clock for the day and hour of usage rows
extern double UsageAdjustment;      // correction factor of counted traffic
extern bool SwapInOut;              // exchange received and sent for display
extern bool SyncInstances;          // exchange usage with other copies on the LAN
extern bool LoggedUserUsageOnly;    // sums without a named user count only the Windows user
extern uint8_t WeekStartsOn;        // 1 Monday ... 7 Sunday; 0 when the locale could not say
extern uint8_t MonthStartsOn;       // 1 ... 31
