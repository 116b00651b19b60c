/*
 * Converts GUIDs between text and fields, and makes random ones. Parsing and generation both fill
 * 16 bytes in text order and share GuidFromBytes, whose shifts give the same fields on any machine
 * byte order.
 */
#include "common/Guid.h"

#include <gcrypt.h>

#include <cstdio>

#include "common/Crypto.h"
#include "common/Exceptions.h"
#include "common/Format.h"
#include "common/TextRules.h"

namespace {

// The 16 bytes in their text order.
TGuid GuidFromBytes(const uint8_t* B) {
  TGuid G;
  G.D1 = uint32_t(B[0]) << 24 | uint32_t(B[1]) << 16 | uint32_t(B[2]) << 8 | B[3];
  G.D2 = static_cast<uint16_t>(B[4] << 8 | B[5]);
  G.D3 = static_cast<uint16_t>(B[6] << 8 | B[7]);
  for (int I = 0; I < 8; ++I) G.D4[I] = B[8 + I];
  return G;
}

}  // namespace

bool TryStringToGUID(const std::string& Text, TGuid& Guid) {
  // The fixed length lets the loop below index the text without further bounds checks.
  if (Text.size() != 38 || Text[0] != '{' || Text[37] != '}') return false;
  uint8_t B[16];
  size_t N = 0;
  for (size_t I = 1; I < 37;) {
    // The four hyphen positions, counted with the brace at 0. The groups between them have even
    // lengths, so digits can be read in pairs.
    if (I == 9 || I == 14 || I == 19 || I == 24) {
      if (Text[I++] != '-') return false;
      continue;
    }
    const int H = HexDigitValue(Text[I]), L = HexDigitValue(Text[I + 1]);
    if (H < 0 || L < 0) return false;
    B[N++] = static_cast<uint8_t>(H << 4 | L);
    I += 2;
  }
  // Guid is assigned only once the whole text has passed, so a failure leaves it unchanged.
  Guid = GuidFromBytes(B);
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

TGuid NewGuid() {
  InitCrypto();
  uint8_t B[16];
  gcry_create_nonce(B, sizeof B);
  B[6] = static_cast<uint8_t>((B[6] & 0x0F) | 0x40);  // version 4
  B[8] = static_cast<uint8_t>((B[8] & 0x3F) | 0x80);  // the standard variant
  return GuidFromBytes(B);
}
