#pragma once
#include <cstdint>

// Stored in the hour table as 'P', 'N' and 'I'.
enum THourStatus : uint8_t { hsOnPeakHour = 0, hsOffPeakHour = 1, hsIgnoreHour = 2 };
