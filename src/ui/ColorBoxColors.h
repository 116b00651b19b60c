#pragma once
// The colour lists' entries: a fixed palette of named web colours grouped by hue, then the
// standard and extended colours of the system's colour lists; and how one entry's swatch is framed.
#include <string>
#include <vector>

#include "ui/Graphics.h"

struct TNamedColor {
  std::string Name;  // English, never shown: it serves the list's keyboard search
  TColor Color;
};

// The 143 palette entries (two names occur twice), in list order.
const std::vector<TNamedColor>& ColorBoxPalette();
// The 16 standard and the 4 extended colours that follow the palette in every list.
const std::vector<TNamedColor>& StandardAndExtendedColors();

// The frame of an entry's swatch: black around a light colour (any of red, green and blue above
// 192); else the window colour for the selected entry, and the entry's own colour otherwise, so
// that the frame does not show.
TColor SwatchFrameColor(TColor Entry, bool Selected, TColor WindowColor);
