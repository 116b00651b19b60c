#pragma once
// Colours, rectangles and font descriptions shared by the drawing code and the logic that lays it out.
#include <cstdint>
#include <string>

// 0x00BBGGRR; a value with the top byte 0xFF names a system colour by its index in the low byte.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000, clWhite = 0xFFFFFF;
constexpr TColor clSystemColor = 0xFF000000;

// The plain RGB value of Color, a system colour looked up in the current scheme.
TColor ColorToRGB(TColor Color);
// Each channel moved Percent of the way toward 255.
TColor LightenColor(TColor Color, int Percent);
inline uint8_t RedOf(TColor C) { return C & 0xFF; }
inline uint8_t GreenOf(TColor C) { return (C >> 8) & 0xFF; }
inline uint8_t BlueOf(TColor C) { return (C >> 16) & 0xFF; }

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

struct TFontSpec {
  std::string Name = "Tahoma";
  int Size = 8;  // points
  bool operator==(const TFontSpec&) const = default;
};
