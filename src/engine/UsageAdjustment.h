#pragma once
// The usage adjustment: counted bytes times the UsageAdjustment factor (and optionally swapped) for
// display; the inverse for what is stored, so the database always holds raw bytes in true direction.
#include <cstdint>

// Display side: each value times the factor (to the nearest, halves to even), then swapped when
// SwapInOut is set and Swap is true.
void ApplyUsageAdjustment(uint64_t& In, uint64_t& Out, bool Swap);
// Storage side: each value divided by the factor (a factor of 0 gives 0), then the same swap rule.
void RemoveUsageAdjustment(uint64_t& In, uint64_t& Out, bool Swap);
