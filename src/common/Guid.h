#pragma once
// A GUID and its text form with braces, {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
#include <array>
#include <cstdint>
#include <string>

struct TGuid {
  uint32_t D1 = 0;
  uint16_t D2 = 0, D3 = 0;
  std::array<uint8_t, 8> D4{};
  friend bool operator==(const TGuid&, const TGuid&) = default;
};

bool TryStringToGUID(const std::string& Text, TGuid& Guid);
// Raises EConvertError for a text that is not a GUID.
TGuid StringToGUID(const std::string& Text);
std::string GUIDToString(const TGuid& Guid);  // upper-case hexadecimal digits
// A new random GUID (version 4).
TGuid NewGuid();
