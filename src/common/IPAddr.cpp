/*
 * Orders, compares, hashes, parses and prints IPv4 and IPv6 addresses with code of its own rather
 * than the system's routines. Addresses are held in network order, so the ordering operators first
 * swap the bytes to get numbers that sort the way people read them. The parsers cut a text into
 * parts, check these and assemble the address; the printing functions go the other way.
 * StrToIPAddr chooses the parser by punctuation, and most TIPAddr operations first assert that Ver
 * is one of the two families, since it decides which union member is read.
 */
#include "common/IPAddr.h"

#include <cstdio>

#include "common/TextRules.h"

namespace {
uint64_t LoadLittleEndian(const uint8_t* P) {
  uint64_t V = 0;
  // Runs from the last byte down, so P[0] ends in the lowest bits on a processor of either byte
  // order: the bytes 01 02 followed by six zeros give 0x0201.
  for (int I = 7; I >= 0; --I) V = V << 8 | P[I];
  return V;
}

void CheckVer(const TIPAddr& A) { TFX_ASSERT(A.Ver == atIPv4 || A.Ver == atIPv6); }

// The IPv4 address as an unsigned number in host order, the order people read it in.
uint32_t HostOrder(uint32_t V4) { return ByteSwap32(V4); }

// The cast keeps bytes above 127, negative where char is signed, from passing as blanks. Control
// characters and NUL do count as blank.
bool IsBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }
// Where inet_addr stops reading: white space or the end of a C string.
bool EndsIPv4(char C) { return C == '\0' || C == ' ' || (C >= '\t' && C <= '\r'); }

}  // namespace

uint64_t TIn6_addr::Lo() const { return LoadLittleEndian(Bytes.data()); }
uint64_t TIn6_addr::Hi() const { return LoadLittleEndian(Bytes.data() + 8); }
bool TIn6_addr::IsZero() const { return Lo() == 0 && Hi() == 0; }

bool operator<(const TIn6_addr& A, const TIn6_addr& B) {
  return A.Hi() != B.Hi() ? A.Hi() < B.Hi() : A.Lo() < B.Lo();
}

uint16_t ByteSwap16(uint16_t V) { return static_cast<uint16_t>(V << 8 | V >> 8); }
uint32_t ByteSwap32(uint32_t V) {
  return V << 24 | (V & 0xFF00) << 8 | (V >> 8 & 0xFF00) | V >> 24;
}
uint64_t ByteSwap64(uint64_t V) {
  return static_cast<uint64_t>(ByteSwap32(static_cast<uint32_t>(V))) << 32 | ByteSwap32(static_cast<uint32_t>(V >> 32));
}
// Reversal brings the first network byte, the most significant one, to the top of Hi, where
// operator< looks first. For example ::1 becomes Hi 0 and Lo 1.
TIn6_addr ByteSwap128(const TIn6_addr& V) {
  TIn6_addr R;
  for (int I = 0; I < 16; ++I) R.Bytes[I] = V.Bytes[15 - I];
  return R;
}

bool TIPAddr::IsEmpty() const {
  CheckVer(*this);
  return Ver == atIPv4 ? V4Addr == 0 : V6Addr.IsZero();
}

bool TIPAddr::IsLoopback() const {
  CheckVer(*this);
  if (Ver == atIPv4) return HostOrder(V4Addr) == 0x7F000001;
  TIn6_addr One;
  One.Bytes[15] = 1;
  return V6Addr == One;
}

bool TIPAddr::IsBroadcast() const { return Ver == atIPv4 && (V4Addr >> 24) == 0xFF; }

std::string TIPAddr::ToString() const {
  CheckVer(*this);
  return Ver == atIPv4 ? IPv4ToStr(V4Addr) : In6AddrToStr(V6Addr, 0);
}

bool TIPAddr::InRange(const TIPAddr& Lo, const TIPAddr& Hi) const {
  CheckVer(*this);
  CheckVer(Lo);
  CheckVer(Hi);
  // Mixed families must be turned away before the comparison: operator< ranks IPv4 below IPv6, so
  // an IPv4 address could otherwise seem to lie between an IPv4 low end and an IPv6 high end.
  if (Lo.Ver != Ver || Hi.Ver != Ver) return false;
  return !(*this < Lo) && !(Hi < *this);
}

bool operator==(const TIPAddr& A, const TIPAddr& B) {
  CheckVer(A);
  CheckVer(B);
  if (A.Ver != B.Ver) return false;
  return A.Ver == atIPv4 ? A.V4Addr == B.V4Addr : A.V6Addr == B.V6Addr;
}

bool operator<(const TIPAddr& A, const TIPAddr& B) {
  CheckVer(A);
  CheckVer(B);
  if (A.Ver != B.Ver) return A.Ver == atIPv4;
  if (A.Ver == atIPv4) return HostOrder(A.V4Addr) < HostOrder(B.V4Addr);
  return ByteSwap128(A.V6Addr) < ByteSwap128(B.V6Addr);
}

int CompareIPAddr(const TIPAddr& A, const TIPAddr& B) {
  if (A > B) return 1;
  if (A < B) return -1;
  return 0;
}

bool TIPAddrPair::IsValid() const {
  CheckVer(FLo);
  CheckVer(FHi);
  TFX_ASSERT(FLo.Ver == FHi.Ver);
  return !(FHi < FLo);
}

size_t std::hash<TIPAddr>::operator()(const TIPAddr& A) const noexcept {
  // FNV-1a over the family and the bytes that make up the address (never the padding).
  uint64_t H = 1469598103934665603ull;
  auto Mix = [&H](uint8_t Byte) { H = (H ^ Byte) * 1099511628211ull; };
  Mix(A.Ver);
  const int Count = A.Ver == atIPv4 ? 4 : 16;
  // V4Addr shares the first four bytes of V6Addr, so one loop serves both families. It covers the
  // same data operator== compares, which gives equal addresses equal hashes.
  for (int I = 0; I < Count; ++I) Mix(A.V6Addr.Bytes[I]);
  return static_cast<size_t>(H);
}

std::string IPv4ToStr(uint32_t V4) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "%u.%u.%u.%u", V4 & 0xFF, V4 >> 8 & 0xFF, V4 >> 16 & 0xFF, V4 >> 24);
  return Text;
}

uint32_t StrToIPv4(std::string_view Text) {
  constexpr uint32_t None = 0xFFFFFFFF;
  // Up to four parts, each decimal, octal (leading 0) or hexadecimal (leading 0x); the last part
  // fills all the bytes the earlier ones left. White space ends the text.
  uint32_t Parts[4];
  int Count = 0;
  size_t P = 0;
  for (;;) {
    if (P >= Text.size() || !(Text[P] >= '0' && Text[P] <= '9')) return None;
    unsigned Base = 10;
    // A lone "0" also comes through here: the digit loop then finds nothing more and the part is
    // 0. In "08" the 8 is no octal digit, so it stops the loop and the text is refused further
    // down.
    if (Text[P] == '0') {
      Base = 8;
      ++P;
      if (P < Text.size() && (Text[P] == 'x' || Text[P] == 'X')) {
        Base = 16;
        ++P;
        if (P >= Text.size() || HexDigitValue(Text[P]) < 0) return None;
      }
    }
    // 64 bits leave room for one digit too many, so the check after each digit sees the overflow
    // before the value could wrap.
    uint64_t Value = 0;
    for (; P < Text.size(); ++P) {
      const int D = HexDigitValue(Text[P]);
      if (D < 0 || static_cast<unsigned>(D) >= Base) break;
      Value = Value * Base + static_cast<unsigned>(D);
      if (Value > 0xFFFFFFFF) return None;
    }
    if (Count == 4) return None;
    Parts[Count++] = static_cast<uint32_t>(Value);
    if (P < Text.size() && Text[P] == '.') {
      ++P;
      continue;
    }
    if (P < Text.size() && !EndsIPv4(Text[P])) return None;
    break;
  }
  // The last part's room: 32, 24, 16 or 8 bits.
  const uint32_t LastMax = Count == 1 ? 0xFFFFFFFF : 0xFFFFFFFFu >> (8 * (Count - 1));
  // For "1.2.3" Count is 3 and LastMax 0xFFFF. The parts 1 and 2 go to the top two bytes and 3
  // fills the lower two, giving 0x01020003, which is swapped to network order on return.
  uint32_t Host = 0;
  for (int I = 0; I < Count - 1; ++I) {
    if (Parts[I] > 0xFF) return None;
    Host |= Parts[I] << (24 - 8 * I);
  }
  if (Parts[Count - 1] > LastMax) return None;
  Host |= Parts[Count - 1];
  return ByteSwap32(Host);
}

bool TryStrToIPv4(std::string_view Text, uint32_t& V4) {
  const uint32_t V = StrToIPv4(Text);
  if (V == 0 || V == 0xFFFFFFFF) return false;
  V4 = V;
  return true;
}

bool TryStrToIn6Addr(std::string_view Text, TIn6_addr& V6) {
  V6 = TIn6_addr{};
  // Groups separated by ":"; a run of blanks also separates and merges with a colon beside it.
  std::vector<std::string_view> Groups;
  size_t P = 0;
  while (P < Text.size() && IsBlank(Text[P])) ++P;
  // Each pass takes one group and the separator after it. Two colons in a row yield an empty
  // group, which marks the gap: "fe80::1" gives "fe80", "" and "1".
  while (P < Text.size()) {
    const size_t Start = P;
    while (P < Text.size() && !IsBlank(Text[P]) && Text[P] != ':') ++P;
    Groups.push_back(Text.substr(Start, P - Start));
    while (P < Text.size() && IsBlank(Text[P])) ++P;
    if (P < Text.size() && Text[P] == ':') {
      // The loop ends with the text, so the empty group behind a final colon has to be added here.
      // "1::" thus becomes "1", "" and "", like a leading "::" in mirror image.
      if (P + 1 == Text.size()) Groups.emplace_back();
      ++P;
      while (P < Text.size() && IsBlank(Text[P])) ++P;
    }
  }
  // A leading or trailing "::" stands for one or more zero words, so it fills the room of one
  // group only; without this "::2:3:4:5:6:7:8" would count nine.
  size_t Count = Groups.size();
  if (Count >= 3 && Groups[0].empty() && Groups[1].empty()) --Count;
  if (Count >= 3 && Groups[Groups.size() - 1].empty() && Groups[Groups.size() - 2].empty()) --Count;
  if (Groups.empty() || Count > 8) return false;

  auto Parse = [](std::string_view Group, uint16_t& Word) {
    uint32_t V = 0;
    for (char C : Group) {
      const int D = HexDigitValue(C);
      if (D < 0) return false;
      V = (V << 4 | static_cast<uint32_t>(D)) & 0xFFFF;
    }
    Word = static_cast<uint16_t>(V);
    return true;
  };
  TIn6_addr R;
  size_t First = 0;
  for (; First < Groups.size() && !Groups[First].empty(); ++First) {
    uint16_t W;
    if (First >= 8 || !Parse(Groups[First], W)) return false;
    R.SetWord(static_cast<int>(First), W);
  }
  // The groups behind the gap are placed from word 7 backwards, and the words not reached keep
  // their zeros. For "fe80::1" the first loop sets word 0, and this one sets word 7 and stops at
  // the empty group.
  if (First < Groups.size()) {
    int Word = 7;
    for (size_t I = Groups.size(); I-- > First && !Groups[I].empty(); --Word) {
      uint16_t W;
      if (!Parse(Groups[I], W)) return false;
      R.SetWord(Word, W);
    }
  }
  V6 = R;
  return true;
}

TIn6_addr StrToIn6Addr(std::string_view Text) {
  TIn6_addr V6;
  if (!TryStrToIn6Addr(Text, V6)) return TIn6_addr{};
  return V6;
}

bool IsValidIPv6Str(std::string_view Text) {
  TIn6_addr V6;
  return TryStrToIn6Addr(Text, V6);
}

std::string In6AddrToStr(const TIn6_addr& V6, int Style) {
  int RunStart = -1, RunLength = 0;
  if (Style == 0) {
    for (int I = 0; I < 8;) {
      if (V6.Word(I) != 0) {
        ++I;
        continue;
      }
      int J = I;
      while (J < 8 && V6.Word(J) == 0) ++J;
      // Strictly longer, so the first of equally long runs wins: 1:0:0:2:0:0:3:4 prints as
      // "1::2:0:0:3:4".
      if (J - I > RunLength) {
        RunStart = I;
        RunLength = J - I;
      }
      I = J;
    }
  }
  std::string Text;
  char Group[8];
  for (int I = 0; I < 8; ++I) {
    if (I == RunStart) {
      // The word before the run has already written one colon, so a single one completes the "::".
      // At the very start there is no such word and both are needed.
      Text += I == 0 ? "::" : ":";
      I += RunLength - 1;
      continue;
    }
    std::snprintf(Group, sizeof Group, Style == 0 || Style == 1 ? "%x" : "%.4x", V6.Word(I));
    Text += Group;
    if (I != 7) Text += ':';
  }
  return Text;
}

TIPAddr StrToIPAddr(std::string_view Text) {
  // The colon is tested first, so a text with both colons and dots goes to the IPv6 parser.
  if (Text.find(':') != std::string_view::npos) return TIPAddr(StrToIn6Addr(Text));
  if (Text.find('.') != std::string_view::npos) return TIPAddr(StrToIPv4(Text));
  throw EConvertError("Unrecoginised IP address format (" + std::string(Text) + ")");
}
