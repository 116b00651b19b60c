/*
 * Cuts text to a length in UTF-16 units, with BoundedUtf16 making the cut for the other two
 * functions.
 */
#include "ui/TrayText.h"

#include "common/Utf.h"

std::u16string BoundedUtf16(const std::u16string& Text, size_t Capacity) {
  if (Capacity == 0) return {};
  size_t N = Text.size();
  if (N < Capacity) return Text;
  N = Capacity - 1;
  // A high surrogate at the cut would lose its partner.
  if (N > 0 && Text[N - 1] >= 0xD800 && Text[N - 1] <= 0xDBFF) --N;
  return Text.substr(0, N);
}

std::u16string BoundedLines(const std::u16string& Text, size_t Capacity) {
  std::u16string Cut = BoundedUtf16(Text, Capacity);
  if (Cut.size() == Text.size()) return Cut;
  // The line break right after the cut still ends a whole line.
  const size_t End = Cut.size() < Text.size() && (Text[Cut.size()] == u'\r' || Text[Cut.size()] == u'\n')
                         ? Cut.size()
                         : Cut.find_last_of(u"\r\n");
  if (End == std::u16string::npos) return Cut;
  // Drops the whole break, CR and LF alike: "ab\r\ncdef" at capacity 7 is cut after "cd", then
  // reduced to "ab".
  size_t Keep = End;
  while (Keep > 0 && (Cut[Keep - 1] == u'\r' || Cut[Keep - 1] == u'\n')) --Keep;
  return Keep > 0 ? Cut.substr(0, Keep) : Cut;
}

std::string ShortenWithEllipsis(const std::string& Text, size_t MaxUnits) {
  const std::u16string Wide = Utf8ToUtf16(Text);
  if (Wide.size() <= MaxUnits) return Text;
  const size_t Keep = MaxUnits > 3 ? MaxUnits - 3 : 0;
  // Keep + 1 makes up for the unit BoundedUtf16 reserves: with MaxUnits 10, 7 units and the dots
  // remain.
  return Utf16ToUtf8(BoundedUtf16(Wide, Keep + 1)) + "...";
}
