#pragma once
// Texts of the tray icon's record are fixed-size UTF-16 fields with a terminator.
#include <string>

// Text cut to at most Capacity - 1 UTF-16 units, never splitting a surrogate pair.
std::u16string BoundedUtf16(const std::u16string& Text, size_t Capacity);
// BoundedUtf16, but a text of several lines that does not fit loses its last lines whole rather
// than showing half a figure; a first line that alone does not fit is cut.
std::u16string BoundedLines(const std::u16string& Text, size_t Capacity);

// Text longer than MaxUnits UTF-16 units becomes its first MaxUnits - 3 units and "...", so that it
// is MaxUnits long (one shorter when the cut would split a surrogate pair). Shorter text stays whole.
std::string ShortenWithEllipsis(const std::string& Text, size_t MaxUnits);
