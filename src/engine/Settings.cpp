#include "engine/Settings.h"

int32_t MaxMeanSamples = 5;
uint8_t VolumeMult = 0;
