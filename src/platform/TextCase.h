#pragma once
// The case-mapping seam: Windows' invariant-locale mapping, or a stand-in on the host that maps
// ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters.
#include <string>
#include <string_view>

// UTF-16 in, UTF-16 out, one unit for one unit (the mappings never change the length).
// Raise EOSError when the system refuses the mapping.
std::u16string UpperCaseInvariant(std::u16string_view Text);
std::u16string LowerCaseInvariant(std::u16string_view Text);
