#pragma once
// Whether a pixel belongs to text of one colour drawn on a plain background. Fonts differ in how they
// are smoothed: one draws every pixel in the text colour, another blends its edges into the
// background, so a test looks for the blend, never for the exact colour alone.
#include <algorithm>

#include "ui/Graphics.h"

inline bool IsTextInk(TColor Pixel, TColor Text, TColor Background) {
  if (Pixel == Background) return false;
  for (uint8_t (*Channel)(TColor) : {RedOf, GreenOf, BlueOf}) {
    const uint8_t P = Channel(Pixel), T = Channel(Text), B = Channel(Background);
    if (P < std::min(T, B) || P > std::max(T, B)) return false;
  }
  return true;
}
