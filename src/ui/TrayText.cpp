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

std::string ShortenWithEllipsis(const std::string& Text, size_t MaxUnits) {
  const std::u16string Wide = Utf8ToUtf16(Text);
  if (Wide.size() <= MaxUnits) return Text;
  const size_t Keep = MaxUnits > 3 ? MaxUnits - 3 : 0;
  return Utf16ToUtf8(BoundedUtf16(Wide, Keep + 1)) + "...";
}
