#include "platform/AnsiText.h"

std::string AnsiToUtf8(std::string_view Text) {
  std::string R;
  R.reserve(Text.size());
  for (const char C : Text) {
    const auto B = static_cast<unsigned char>(C);
    if (B < 0x80) {
      R += C;
    } else {
      R += static_cast<char>(0xC0 | B >> 6);
      R += static_cast<char>(0x80 | (B & 0x3F));
    }
  }
  return R;
}
