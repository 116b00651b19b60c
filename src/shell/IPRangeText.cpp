#include "shell/IPRangeText.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>

#include "common/Exceptions.h"
#include "common/Language.h"
#include "common/TextWriter.h"
#include "common/Utf.h"
#include "platform/AnsiText.h"

namespace {

bool IsAddressChar(char C) {
  return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F') || C == '-' || C == '.' ||
         C == '/' || C == ':';
}

// An IPv4 network "address/prefix" or "address/mask"; false when the prefix or mask makes no network.
bool ParseIPv4Network(const std::string& Text, TIPAddrPair& Range) {
  const size_t Slash = Text.find('/');
  // Swapped so that the first octet is the highest byte; the masking and the sum below need that
  // order.
  const uint32_t Address = ByteSwap32(StrToIPv4(std::string_view(Text).substr(0, Slash)));
  const std::string Prefix = Text.substr(Slash + 1);
  int Bits = 0;
  if (Prefix.find('.') == std::string::npos) {
    // Text that is not a number counts as no prefix at all, which makes the all-zero network.
    const auto [End, Error] = std::from_chars(Prefix.data(), Prefix.data() + Prefix.size(), Bits);
    if (Error != std::errc() || End != Prefix.data() + Prefix.size()) Bits = 0;
    if (Bits < 0 || Bits > 32) return false;
  } else {
    const uint32_t Mask = ByteSwap32(StrToIPv4(Prefix));
    Bits = std::popcount(Mask);
    // Only a run of leading one bits is a mask; anything else would name a network nobody meant.
    if (Mask != (Bits == 0 ? 0 : 0xFFFFFFFFu << (32 - Bits))) return false;
  }
  // A prefix of 0 is a case of its own because shifting a 32-bit value by 32 is undefined.
  const uint32_t Mask = Bits == 0 ? 0 : 0xFFFFFFFFu << (32 - Bits);
  const uint32_t Low = Address & Mask;
  const uint32_t High = static_cast<uint32_t>(Low + ((uint64_t(1) << (32 - Bits)) - 1));
  Range = TIPAddrPair(ByteSwap32(Low), ByteSwap32(High));
  return true;
}

// Both ends must be of one address family, filled in and in order; a single address passes because
// equal ends are not reversed.
bool IsUsable(const TIPAddrPair& R) {
  if (R.FLo.Ver != R.FHi.Ver || R.FLo.IsEmpty() || R.FHi.IsEmpty()) return false;
  // 255.255.255.255 is what an IPv4 text that cannot be read becomes.
  if (R.FLo.Ver == atIPv4 && (R.FLo.V4Addr == 0xFFFFFFFFu || R.FHi.V4Addr == 0xFFFFFFFFu)) return false;
  return !(R.FHi < R.FLo);
}

// An IPv6 text is groups of up to four hex digits between colons, the last group optionally a dotted
// quad; the address reader is lenient, and letters kept from a comment or a date would read as one.
bool IsIPv6Text(std::string_view Text) {
  size_t Start = 0;
  while (true) {
    const size_t Colon = Text.find(':', Start);
    const std::string_view Group = Text.substr(Start, Colon == std::string_view::npos ? Colon : Colon - Start);
    if (Colon == std::string_view::npos) {
      if (Group.find('.') != std::string_view::npos)
        return std::count(Group.begin(), Group.end(), '.') == 3 &&
               std::all_of(Group.begin(), Group.end(), [](char C) { return C == '.' || (C >= '0' && C <= '9'); });
    }
    if (Group.size() > 4 || !std::all_of(Group.begin(), Group.end(), [](char C) { return std::isxdigit(uint8_t(C)); }))
      return false;
    if (Colon == std::string_view::npos) return true;
    Start = Colon + 1;
  }
}

// CR, LF and CR LF each end one line. The loop runs one step past the text to take the last line,
// so "a\r\nb\n" gives "a", "b" and an empty entry. The views point into Text, which has to outlive
// them.
std::vector<std::string_view> SplitLines(std::string_view Text) {
  std::vector<std::string_view> Lines;
  size_t Start = 0;
  for (size_t I = 0; I <= Text.size(); ++I) {
    if (I < Text.size() && Text[I] != '\r' && Text[I] != '\n') continue;
    Lines.push_back(Text.substr(Start, I - Start));
    if (I + 1 < Text.size() && Text[I] == '\r' && Text[I + 1] == '\n') ++I;
    Start = I + 1;
  }
  return Lines;
}

}  // namespace

std::string IPRangesToText(const TIPAddrPairListEx& Ranges) {
  std::string Text;
  for (const TIPAddrPair& R : Ranges) Text += R.FLo.ToString() + "-" + R.FHi.ToString() + "\r\n";
  return Text;
}

TRangeLine ParseIPRangeLine(std::string_view Line, TIPAddrPair& Range) {
  std::string Kept;
  std::copy_if(Line.begin(), Line.end(), std::back_inserter(Kept), IsAddressChar);
  if (Kept.empty()) return rlEmpty;
  Range = TIPAddrPair();
  const bool Colon = Kept.find(':') != std::string::npos;
  if (!Colon && Kept.find('.') == std::string::npos) return rlUnusable;
  if (Colon || Kept.find('/') == std::string::npos) {
    const size_t Dash = Kept.find('-');
    for (const std::string_view Side : {std::string_view(Kept).substr(0, Dash),
                                        Dash == std::string::npos ? std::string_view() : std::string_view(Kept).substr(Dash + 1)})
      if (Side.find(':') != std::string_view::npos && !IsIPv6Text(Side)) return rlUnusable;
    if (Dash == std::string::npos) {
      Range.FLo = Range.FHi = StrToIPAddr(Kept);
    } else {
      Range.FLo = StrToIPAddr(std::string_view(Kept).substr(0, Dash));
      Range.FHi = StrToIPAddr(std::string_view(Kept).substr(Dash + 1));
    }
  } else if (!ParseIPv4Network(Kept, Range)) {
    return rlUnusable;
  }
  return IsUsable(Range) ? rlRange : rlUnusable;
}

TIPRangeImport ImportIPRangeText(std::string_view Text, TIPAddrPairListEx& Ranges) {
  TIPRangeImport Result;
  const std::vector<std::string_view> Lines = SplitLines(Text);
  for (size_t I = 0; I < Lines.size(); ++I) {
    TIPAddrPair Range;
    TRangeLine Kind;
    try {
      Kind = ParseIPRangeLine(Lines[I], Range);
    } catch (const EConvertError& E) {
      Result.StopLine = I + 1;
      Result.StopError = E.what();
      break;
    }
    if (Kind == rlEmpty) continue;
    // Ranges grows during the loop, so a range repeated within the text is skipped too.
    if (Kind == rlRange && !Ranges.Contains(Range.FLo, Range.FHi)) {
      Ranges.push_back(Range);
      ++Result.Imported;
      continue;
    }
    ++Result.Skipped;
    if (Kind == rlUnusable) Result.Unusable.emplace_back(I + 1, std::string(Lines[I]));
  }
  return Result;
}

std::string DecodeRangeFile(std::string_view Bytes) {
  auto Utf16 = [&](bool BigEndian) {
    std::u16string W;
    // Starts behind the two-byte mark, and an odd last byte is dropped. In little-endian order the
    // bytes 41 00 become 0x0041.
    for (size_t I = 2; I + 1 < Bytes.size(); I += 2) {
      const auto A = static_cast<unsigned char>(Bytes[I]), B = static_cast<unsigned char>(Bytes[I + 1]);
      W.push_back(static_cast<char16_t>(BigEndian ? A << 8 | B : B << 8 | A));
    }
    return Utf16ToUtf8(W);
  };
  if (Bytes.starts_with("\xEF\xBB\xBF")) return std::string(Bytes.substr(3));
  if (Bytes.starts_with("\xFF\xFE")) return Utf16(false);
  if (Bytes.starts_with("\xFE\xFF")) return Utf16(true);
  return AnsiToUtf8(Bytes);
}

std::string ImportReport(const TIPRangeImport& Result) {
  std::string Text = TranslateFormat("Imported %u entries, skipped %u entries", Result.Imported, Result.Skipped);
  if (Result.Unusable.empty()) return Text;
  constexpr size_t Shown = 10;  // enough to find the mistake; the rest would not fit a message box
  Text += "\r\n\r\n" + Translate("These lines hold no usable address range:");
  for (size_t I = 0; I < std::min(Shown, Result.Unusable.size()); ++I) {
    std::string Line = Result.Unusable[I].second;
    // 57 UTF-16 units and three dots make 60.
    if (TextLength(Line) > 60) Line = Utf16ToUtf8(Utf8ToUtf16(Line).substr(0, 57)) + "...";
    Text += "\r\n" + TranslateFormat("Line %u: %s", Result.Unusable[I].first, Line);
  }
  if (Result.Unusable.size() > Shown) Text += "\r\n...";
  return Text;
}

// Empty ends are answered before the families are compared; two filled-in ends of different
// families fail the assertion instead of giving a result. Equal ends pass.
TRangeEditCheck CheckEditedRange(const TIPAddr& From, const TIPAddr& To) {
  if (From.IsEmpty()) return recFromEmpty;
  if (To.IsEmpty()) return recToEmpty;
  TFX_ASSERT(From.Ver == To.Ver);
  return To < From ? recReversed : recOk;
}
