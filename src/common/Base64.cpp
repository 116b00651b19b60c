/*
 * Turns byte strings into padded base64 text and back, moving three bytes at a time through one
 * 24-bit number that is cut into four 6-bit values. The decoder is strict: text with a wrong
 * length, a foreign character or misplaced padding gives nothing at all, while empty text gives an
 * empty string.
 */
#include "common/Base64.h"

namespace {
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char C) {
  if (C >= 'A' && C <= 'Z') return C - 'A';
  if (C >= 'a' && C <= 'z') return C - 'a' + 26;
  if (C >= '0' && C <= '9') return C - '0' + 52;
  if (C == '+') return 62;
  if (C == '/') return 63;
  return -1;
}
}  // namespace

std::string EncodeBase64(const std::string& Bytes) {
  std::string R;
  R.reserve((Bytes.size() + 2) / 3 * 4);
  for (size_t I = 0; I < Bytes.size(); I += 3) {
    uint32_t N = static_cast<uint8_t>(Bytes[I]) << 16;
    if (I + 1 < Bytes.size()) N |= static_cast<uint8_t>(Bytes[I + 1]) << 8;
    if (I + 2 < Bytes.size()) N |= static_cast<uint8_t>(Bytes[I + 2]);
    R += Alphabet[(N >> 18) & 63];
    R += Alphabet[(N >> 12) & 63];
    // A last group of one byte ends in two pad characters, one of two bytes in a single one: "M"
    // becomes "TQ==".
    R += I + 1 < Bytes.size() ? Alphabet[(N >> 6) & 63] : '=';
    R += I + 2 < Bytes.size() ? Alphabet[N & 63] : '=';
  }
  return R;
}

std::optional<std::string> DecodeBase64(const std::string& Text) {
  if (Text.size() % 4 != 0) return std::nullopt;
  std::string R;
  for (size_t I = 0; I < Text.size(); I += 4) {
    int V[4];
    int Pad = 0;
    for (int J = 0; J < 4; ++J) {
      const char C = Text[I + J];
      // Padding counts only in the last two places of the last group. Once Pad is set an ordinary
      // character fails, so "TQ=a" is refused.
      if (C == '=' && I + 4 == Text.size() && J >= 2) {
        V[J] = 0;
        ++Pad;
      } else if (Pad || (V[J] = ValueOf(C)) < 0) {
        return std::nullopt;
      }
    }
    const uint32_t N = (V[0] << 18) | (V[1] << 12) | (V[2] << 6) | V[3];
    R += static_cast<char>(N >> 16);
    if (Pad < 2) R += static_cast<char>((N >> 8) & 0xFF);
    if (Pad < 1) R += static_cast<char>(N & 0xFF);
  }
  return R;
}
