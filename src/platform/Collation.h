#pragma once
// The text-comparison seam behind the database's collations and its uupper/ulower functions: the
// user's or the system's locale on Windows, a code-unit stand-in on the host.
#include <string>
#include <string_view>

enum TCollationLocale { clUserLocale, clSystemLocale };

// Less than 0, 0 or greater than 0, as the locale orders the two texts.
int CompareTextByLocale(TCollationLocale Locale, bool IgnoreCase, std::u16string_view A, std::u16string_view B);

// The whole text upper- or lower-cased the way the window manager does it (one unit for one unit).
std::u16string UpperCaseText(std::u16string_view Text);
std::u16string LowerCaseText(std::u16string_view Text);
