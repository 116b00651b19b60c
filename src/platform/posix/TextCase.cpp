/*
 * Maps case one UTF-16 unit at a time by range arithmetic. Units outside the listed ranges pass
 * through unchanged, surrogates included, so the length stays the same.
 */
#include "platform/TextCase.h"

namespace {

char16_t Upper(char16_t C) {
  if (C >= u'a' && C <= u'z') return C - 32;
  if (C < 0x80) return C;
  if ((C >= 0xE0 && C <= 0xFE && C != 0xF7)) return C - 32;
  if (C == 0xFF) return 0x178;
  if (C >= 0x100 && C <= 0x17F && C != 0x130 && C != 0x131 && C != 0x138 && C != 0x149 && C != 0x17F) {
    // Latin Extended-A pairs: even upper, odd lower, except the run 0x139-0x148 and 0x179-0x17E.
    const bool OddUpper = (C >= 0x139 && C <= 0x148) || (C >= 0x179 && C <= 0x17E);
    // 0x101 becomes 0x100 in the ordinary pairs, while 0x13A becomes 0x139 in the odd-upper runs.
    if (OddUpper ? (C % 2 == 0) : (C % 2 == 1)) return C - 1;
    return C;
  }
  // 0x3C2, the final sigma, stays as it is, because 32 below it lies the unassigned 0x3A2.
  if (C >= 0x3B1 && C <= 0x3C9 && C != 0x3C2) return C - 32;
  if (C >= 0x430 && C <= 0x44F) return C - 32;
  if (C >= 0x450 && C <= 0x45F) return C - 80;
  return C;
}

char16_t Lower(char16_t C) {
  if (C >= u'A' && C <= u'Z') return C + 32;
  if (C < 0x80) return C;
  if (C >= 0xC0 && C <= 0xDE && C != 0xD7) return C + 32;
  // Must come before the Extended-A test, where the even 0x178 would be paired with 0x179.
  if (C == 0x178) return 0xFF;
  if (C >= 0x100 && C <= 0x17F && C != 0x130 && C != 0x131 && C != 0x138 && C != 0x149 && C != 0x17F) {
    const bool OddUpper = (C >= 0x139 && C <= 0x148) || (C >= 0x179 && C <= 0x17E);
    if (OddUpper ? (C % 2 == 1) : (C % 2 == 0)) return C + 1;
    return C;
  }
  if (C >= 0x391 && C <= 0x3A9 && C != 0x3A2) return C + 32;
  if (C >= 0x410 && C <= 0x42F) return C + 32;
  if (C >= 0x400 && C <= 0x40F) return C + 80;
  return C;
}

template <char16_t (*Map)(char16_t)>
std::u16string MapAll(std::u16string_view Text) {
  std::u16string Out(Text);
  for (auto& C : Out) C = Map(C);
  return Out;
}

}  // namespace

std::u16string UpperCaseInvariant(std::u16string_view Text) { return MapAll<Upper>(Text); }
std::u16string LowerCaseInvariant(std::u16string_view Text) { return MapAll<Lower>(Text); }
