#pragma once
// Texts of the tray icon's record are fixed-size UTF-16 fields with a terminator.
#include <string>

// Text cut to at most Capacity - 1 UTF-16 units, never splitting a surrogate pair.
std::u16string BoundedUtf16(const std::u16string& Text, size_t Capacity);
