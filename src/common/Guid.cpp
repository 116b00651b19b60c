#include "common/Guid.h"

#include <cstdio>

#include "common/Exceptions.h"
#include "common/Format.h"
#include "common/TextRules.h"

bool TryStringToGUID(const std::string& Text, TGuid& Guid) {
  if (Text.size() != 38 || Text[0] != '{' || Text[37] != '}') return false;
  uint8_t B[16];
  size_t N = 0;
  for (size_t I = 1; I < 37;) {
    if (I == 9 || I == 14 || I == 19 || I == 24) {
      if (Text[I++] != '-') return false;
      continue;
    }
    const int H = HexDigitValue(Text[I]), L = HexDigitValue(Text[I + 1]);
    if (H < 0 || L < 0) return false;
    B[N++] = static_cast<uint8_t>(H << 4 | L);
    I += 2;
  }
  Guid.D1 = uint32_t(B[0]) << 24 | uint32_t(B[1]) << 16 | uint32_t(B[2]) << 8 | B[3];
  Guid.D2 = static_cast<uint16_t>(B[4] << 8 | B[5]);
  Guid.D3 = static_cast<uint16_t>(B[6] << 8 | B[7]);
  for (int I = 0; I < 8; ++I) Guid.D4[I] = B[8 + I];
  return true;
}

TGuid StringToGUID(const std::string& Text) {
  TGuid Guid;
  if (!TryStringToGUID(Text, Guid)) throw EConvertError(Format("'%s' is not a valid GUID value", Text));
  return Guid;
}

std::string GUIDToString(const TGuid& G) {
  char Buf[40];
  std::snprintf(Buf, sizeof Buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", G.D1, G.D2, G.D3, G.D4[0],
                G.D4[1], G.D4[2], G.D4[3], G.D4[4], G.D4[5], G.D4[6], G.D4[7]);
  return Buf;
}
