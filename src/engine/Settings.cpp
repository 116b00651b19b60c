#include "engine/Settings.h"

int32_t MaxMeanSamples = 5;
uint8_t VolumeMult = 0;

// usage database
int32_t PeakHourFrom = 9;
int32_t PeakHourTo = 23;
int32_t TZOffSetMins = 0;
double UsageAdjustment = 1.0;
bool SwapInOut = false;
bool SyncInstances = false;
bool LoggedUserUsageOnly = false;
uint8_t WeekStartsOn = 0;  // the locale's first day; the settings load fills it in
uint8_t MonthStartsOn = 1;
