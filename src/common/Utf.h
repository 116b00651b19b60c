#pragma once
// Text is UTF-8 inside the program; UTF-16 only where an interface needs it.
#include <string>
#include <string_view>

// Invalid sequences become U+FFFD, so a conversion never fails.
std::u16string Utf8ToUtf16(std::string_view Text);
std::string Utf16ToUtf8(std::u16string_view Text);
