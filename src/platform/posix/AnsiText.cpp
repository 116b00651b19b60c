#include "platform/AnsiText.h"

#include "common/Utf.h"

// The host lane stands in Windows-1252, the ANSI code page of western Windows, so its output is
// stable; "?" is that code page's default character.
namespace {

// 0x80..0x9F of Windows-1252; 0 where the code page has no character.
constexpr char16_t High1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char ToCp1252(char16_t C) {
  if (C < 0x80 || (C >= 0xA0 && C <= 0xFF)) return static_cast<char>(C);
  for (int I = 0; I < 32; ++I)
    if (High1252[I] == C) return static_cast<char>(0x80 + I);
  return '?';
}

}  // namespace

std::string Utf8ToAnsi(std::string_view Text) {
  const std::u16string W = Utf8ToUtf16(Text);
  std::string Out;
  Out.reserve(W.size());
  for (size_t I = 0; I < W.size(); ++I) {
    Out += ToCp1252(W[I]);
    // A surrogate pair is one character and one default character.
    if (W[I] >= 0xD800 && W[I] <= 0xDBFF && I + 1 < W.size() && W[I + 1] >= 0xDC00 && W[I + 1] <= 0xDFFF) ++I;
  }
  return Out;
}

std::string AnsiToUtf8(std::string_view Text) {
  std::u16string W;
  W.reserve(Text.size());
  for (const char C : Text) {
    const auto B = static_cast<unsigned char>(C);
    // A byte the code page leaves undefined keeps its own value, as Windows does.
    W += B >= 0x80 && B <= 0x9F && High1252[B - 0x80] ? High1252[B - 0x80] : static_cast<char16_t>(B);
  }
  return Utf16ToUtf8(W);
}
