/*
 * Converts between UTF-8 and UTF-16 by way of single code points. Each direction decodes one code
 * point, replaces what is malformed and appends the other encoding, so bad input costs characters
 * but never stops the loop.
 */
#include "common/Utf.h"

#include <cstdint>

namespace {

constexpr char32_t Replacement = 0xFFFD;

// Decodes one code point at Text[Pos], advancing Pos; malformed input yields U+FFFD.
char32_t DecodeUtf8(std::string_view Text, size_t& Pos) {
  const auto Byte = [&](size_t I) { return static_cast<uint8_t>(Text[I]); };
  const uint8_t Lead = Byte(Pos++);
  if (Lead < 0x80) return Lead;
  int Extra;
  char32_t Cp;
  if ((Lead & 0xE0) == 0xC0) { Extra = 1; Cp = Lead & 0x1F; }
  else if ((Lead & 0xF0) == 0xE0) { Extra = 2; Cp = Lead & 0x0F; }
  else if ((Lead & 0xF8) == 0xF0) { Extra = 3; Cp = Lead & 0x07; }
  else return Replacement;
  for (int I = 0; I < Extra; ++I) {
    // The byte that breaks the sequence is not consumed, so it is decoded on its own next: E2 41
    // gives U+FFFD and then "A".
    if (Pos >= Text.size() || (Byte(Pos) & 0xC0) != 0x80) return Replacement;
    Cp = (Cp << 6) | (Byte(Pos++) & 0x3F);
  }
  // The smallest code point that needs each length. C0 80 decodes to 0, below 0x80, and is refused
  // as overlong.
  static constexpr char32_t Min[] = {0, 0x80, 0x800, 0x10000};
  if (Cp < Min[Extra] || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) return Replacement;
  return Cp;
}

void AppendUtf8(std::string& Out, char32_t Cp) {
  if (Cp < 0x80) {
    Out += static_cast<char>(Cp);
  } else if (Cp < 0x800) {
    Out += static_cast<char>(0xC0 | (Cp >> 6));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else if (Cp < 0x10000) {
    Out += static_cast<char>(0xE0 | (Cp >> 12));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Cp >> 18));
    Out += static_cast<char>(0x80 | ((Cp >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view Text) {
  std::u16string Out;
  // Enough for any input, as no sequence yields more UTF-16 units than it has bytes.
  Out.reserve(Text.size());
  for (size_t Pos = 0; Pos < Text.size();) {
    const char32_t Cp = DecodeUtf8(Text, Pos);
    if (Cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600; its upper bits 0x3D give D83D, its lower ten bits 0x200
      // give DE00.
      Out += static_cast<char16_t>(0xD800 + ((Cp - 0x10000) >> 10));
      Out += static_cast<char16_t>(0xDC00 + ((Cp - 0x10000) & 0x3FF));
    } else {
      Out += static_cast<char16_t>(Cp);
    }
  }
  return Out;
}

std::string Utf16ToUtf8(std::u16string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    char32_t Cp = Text[I];
    // Only a high surrogate directly followed by a low one forms a pair; a lone one becomes U+FFFD
    // below.
    if (Cp >= 0xD800 && Cp <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 &&
        Text[I + 1] <= 0xDFFF) {
      Cp = 0x10000 + ((Cp - 0xD800) << 10) + (Text[++I] - 0xDC00);
    } else if (Cp >= 0xD800 && Cp <= 0xDFFF) {
      Cp = Replacement;
    }
    AppendUtf8(Out, Cp);
  }
  return Out;
}
