#pragma once
// The lookup3 hash (hashlittle) in the program's variant: the internal words start at
// 0xDEADBEEF + 4 * length + InitVal, where the published function adds the length once.
#include <cstddef>
#include <cstdint>

uint32_t HashLittle(const void* Key, size_t Length, uint32_t InitVal);
