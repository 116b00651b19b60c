#include "engine/Settings.h"

int32_t MaxMeanSamples = 5;
uint8_t VolumeMult = 0;

// unit formatting
uint8_t VolumeUnit = 0;
uint8_t RateUnit = 0;
bool UseThousandSeparator = true;
int32_t NumberOfDecimals = 0;
