/*
 * Supplies two fixed colour lists, a large one grouped by hue and a short basic one, and picks the
 * frame colour for a swatch drawn from such an entry. Both lists are written in web notation and
 * pass through Rgb, which swaps the red and blue bytes, so the stored numbers differ from the
 * literals. The lists are built on first use and shared by all callers through const references.
 * SwatchFrameColor is independent of them and works on any TColor.
 */
#include "ui/ColorBoxColors.h"

namespace {
// Written as #RRGGBB; kept as the system's colour value, red in the low byte.
constexpr TColor Rgb(uint32_t V) { return ((V >> 16) & 0xFF) | (V & 0xFF00) | ((V & 0xFF) << 16); }
}  // namespace

// The order is part of the data: entries are grouped by hue, as the inner comments mark. Neither
// names nor values are unique. LightSalmon stands under both reds and oranges, MediumSlateBlue
// under both purples and blues, while Fuchsia and Magenta share one value, as do Aqua and Cyan. A
// search by value can therefore meet several names, and an index identifies an entry more exactly
// than its name does.
const std::vector<TNamedColor>& ColorBoxPalette() {
  // Rgb turns DarkOrange, written 0xFF8C00, into 0x008CFF: red 0xFF moves to the low byte, green
  // 0x8C stays in the middle and blue 0x00 goes to the top. New entries need the same wrapper, or
  // red and blue come out exchanged.
  static const std::vector<TNamedColor> Palette = {
      // reds
      {"IndianRed", Rgb(0xCD5C5C)}, {"LightCoral", Rgb(0xF08080)}, {"Salmon", Rgb(0xFA8072)},
      {"DarkSalmon", Rgb(0xE9967A)}, {"LightSalmon", Rgb(0xFFA07A)}, {"Crimson", Rgb(0xDC143C)},
      {"Red", Rgb(0xFF0000)}, {"FireBrick", Rgb(0xB22222)}, {"DarkRed", Rgb(0x8B0000)},
      // pinks
      {"Pink", Rgb(0xFFC0CB)}, {"LightPink", Rgb(0xFFB6C1)}, {"HotPink", Rgb(0xFF69B4)},
      {"DeepPink", Rgb(0xFF1493)}, {"MediumVioletRed", Rgb(0xC71585)}, {"PaleVioletRed", Rgb(0xDB7093)},
      // oranges
      {"LightSalmon", Rgb(0xFFA07A)}, {"Coral", Rgb(0xFF7F50)}, {"Tomato", Rgb(0xFF6347)},
      {"OrangeRed", Rgb(0xFF4500)}, {"DarkOrange", Rgb(0xFF8C00)}, {"Orange", Rgb(0xFFA500)},
      // yellows
      {"Gold", Rgb(0xFFD700)}, {"Yellow", Rgb(0xFFFF00)}, {"LightYellow", Rgb(0xFFFFE0)},
      {"LemonChiffon", Rgb(0xFFFACD)}, {"LightGoldenrodYellow", Rgb(0xFAFAD2)}, {"PapayaWhip", Rgb(0xFFEFD5)},
      {"Moccasin", Rgb(0xFFE4B5)}, {"PeachPuff", Rgb(0xFFDAB9)}, {"PaleGoldenrod", Rgb(0xEEE8AA)},
      {"Khaki", Rgb(0xF0E68C)}, {"DarkKhaki", Rgb(0xBDB76B)},
      // purples
      {"Lavender", Rgb(0xE6E6FA)}, {"Thistle", Rgb(0xD8BFD8)}, {"Plum", Rgb(0xDDA0DD)},
      {"Violet", Rgb(0xEE82EE)}, {"Orchid", Rgb(0xDA70D6)}, {"Fuchsia", Rgb(0xFF00FF)},
      {"Magenta", Rgb(0xFF00FF)}, {"MediumOrchid", Rgb(0xBA55D3)}, {"MediumPurple", Rgb(0x9370DB)},
      {"Amethyst", Rgb(0x9966CC)}, {"BlueViolet", Rgb(0x8A2BE2)}, {"DarkViolet", Rgb(0x9400D3)},
      {"DarkOrchid", Rgb(0x9932CC)}, {"DarkMagenta", Rgb(0x8B008B)}, {"Purple", Rgb(0x800080)},
      {"Indigo", Rgb(0x4B0082)}, {"SlateBlue", Rgb(0x6A5ACD)}, {"DarkSlateBlue", Rgb(0x483D8B)},
      {"MediumSlateBlue", Rgb(0x7B68EE)},
      // greens
      {"GreenYellow", Rgb(0xADFF2F)}, {"Chartreuse", Rgb(0x7FFF00)}, {"LawnGreen", Rgb(0x7CFC00)},
      {"Lime", Rgb(0x00FF00)}, {"LimeGreen", Rgb(0x32CD32)}, {"PaleGreen", Rgb(0x98FB98)},
      {"LightGreen", Rgb(0x90EE90)}, {"MediumSpringGreen", Rgb(0x00FA9A)}, {"SpringGreen", Rgb(0x00FF7F)},
      {"MediumSeaGreen", Rgb(0x3CB371)}, {"SeaGreen", Rgb(0x2E8B57)}, {"ForestGreen", Rgb(0x228B22)},
      {"Green", Rgb(0x008000)}, {"DarkGreen", Rgb(0x006400)}, {"YellowGreen", Rgb(0x9ACD32)},
      {"OliveDrab", Rgb(0x6B8E23)}, {"Olive", Rgb(0x808000)}, {"DarkOliveGreen", Rgb(0x556B2F)},
      {"MediumAquamarine", Rgb(0x66CDAA)}, {"DarkSeaGreen", Rgb(0x8FBC8F)}, {"LightSeaGreen", Rgb(0x20B2AA)},
      {"DarkCyan", Rgb(0x008B8B)}, {"Teal", Rgb(0x008080)},
      // cyans
      {"Aqua", Rgb(0x00FFFF)}, {"Cyan", Rgb(0x00FFFF)}, {"LightCyan", Rgb(0xE0FFFF)},
      {"PaleTurquoise", Rgb(0xAFEEEE)}, {"Aquamarine", Rgb(0x7FFFD4)}, {"Turquoise", Rgb(0x40E0D0)},
      {"MediumTurquoise", Rgb(0x48D1CC)}, {"DarkTurquoise", Rgb(0x00CED1)},
      // blues
      {"CadetBlue", Rgb(0x5F9EA0)}, {"SteelBlue", Rgb(0x4682B4)}, {"LightSteelBlue", Rgb(0xB0C4DE)},
      {"PowderBlue", Rgb(0xB0E0E6)}, {"LightBlue", Rgb(0xADD8E6)}, {"SkyBlue", Rgb(0x87CEEB)},
      {"LightSkyBlue", Rgb(0x87CEFA)}, {"DeepSkyBlue", Rgb(0x00BFFF)}, {"DodgerBlue", Rgb(0x1E90FF)},
      {"CornflowerBlue", Rgb(0x6495ED)}, {"MediumSlateBlue", Rgb(0x7B68EE)}, {"RoyalBlue", Rgb(0x4169E1)},
      {"Blue", Rgb(0x0000FF)}, {"MediumBlue", Rgb(0x0000CD)}, {"DarkBlue", Rgb(0x00008B)},
      {"Navy", Rgb(0x000080)}, {"MidnightBlue", Rgb(0x191970)},
      // browns
      {"Cornsilk", Rgb(0xFFF8DC)}, {"BlanchedAlmond", Rgb(0xFFEBCD)}, {"Bisque", Rgb(0xFFE4C4)},
      {"NavajoWhite", Rgb(0xFFDEAD)}, {"Wheat", Rgb(0xF5DEB3)}, {"BurlyWood", Rgb(0xDEB887)},
      {"Tan", Rgb(0xD2B48C)}, {"RosyBrown", Rgb(0xBC8F8F)}, {"SandyBrown", Rgb(0xF4A460)},
      {"Goldenrod", Rgb(0xDAA520)}, {"DarkGoldenrod", Rgb(0xB8860B)}, {"Peru", Rgb(0xCD853F)},
      {"Chocolate", Rgb(0xD2691E)}, {"SaddleBrown", Rgb(0x8B4513)}, {"Sienna", Rgb(0xA0522D)},
      {"Brown", Rgb(0xA52A2A)}, {"Maroon", Rgb(0x800000)},
      // whites
      {"White", Rgb(0xFFFFFF)}, {"Snow", Rgb(0xFFFAFA)}, {"Honeydew", Rgb(0xF0FFF0)},
      {"MintCream", Rgb(0xF5FFFA)}, {"Azure", Rgb(0xF0FFFF)}, {"AliceBlue", Rgb(0xF0F8FF)},
      {"GhostWhite", Rgb(0xF8F8FF)}, {"WhiteSmoke", Rgb(0xF5F5F5)}, {"Seashell", Rgb(0xFFF5EE)},
      {"Beige", Rgb(0xF5F5DC)}, {"OldLace", Rgb(0xFDF5E6)}, {"FloralWhite", Rgb(0xFFFAF0)},
      {"Ivory", Rgb(0xFFFFF0)}, {"AntiqueWhite", Rgb(0xFAEBD7)}, {"Linen", Rgb(0xFAF0E6)},
      {"LavenderBlush", Rgb(0xFFF0F5)}, {"MistyRose", Rgb(0xFFE4E1)},
      // greys
      {"Gainsboro", Rgb(0xDCDCDC)}, {"LightGrey", Rgb(0xD3D3D3)}, {"Silver", Rgb(0xC0C0C0)},
      {"DarkGray", Rgb(0xA9A9A9)}, {"Gray", Rgb(0x808080)}, {"DimGray", Rgb(0x696969)},
      {"LightSlateGray", Rgb(0x778899)}, {"SlateGray", Rgb(0x708090)}, {"DarkSlateGray", Rgb(0x2F4F4F)},
      {"Black", Rgb(0x000000)},
  };
  // The static vector lives until the program ends, so callers may keep the reference and pointers
  // into it.
  return Palette;
}

// Sixteen basic colours followed by four extended ones, Money Green to Medium Gray. The basic ones
// carry the same names and values as in ColorBoxPalette. The extended names contain spaces and are
// separate colours: Sky Blue here is 0xA6CAF0, whereas the palette's SkyBlue is 0x87CEEB.
const std::vector<TNamedColor>& StandardAndExtendedColors() {
  static const std::vector<TNamedColor> Colors = {
      {"Black", Rgb(0x000000)},      {"Maroon", Rgb(0x800000)}, {"Green", Rgb(0x008000)},
      {"Olive", Rgb(0x808000)},      {"Navy", Rgb(0x000080)},   {"Purple", Rgb(0x800080)},
      {"Teal", Rgb(0x008080)},       {"Gray", Rgb(0x808080)},   {"Silver", Rgb(0xC0C0C0)},
      {"Red", Rgb(0xFF0000)},        {"Lime", Rgb(0x00FF00)},   {"Yellow", Rgb(0xFFFF00)},
      {"Blue", Rgb(0x0000FF)},       {"Fuchsia", Rgb(0xFF00FF)}, {"Aqua", Rgb(0x00FFFF)},
      {"White", Rgb(0xFFFFFF)},      {"Money Green", Rgb(0xC0DCC0)}, {"Sky Blue", Rgb(0xA6CAF0)},
      {"Cream", Rgb(0xFFFBF0)},      {"Medium Gray", Rgb(0xA0A0A4)},
  };
  return Colors;
}

// Chooses the outline of a colour swatch. A bright entry gets a black frame whether selected or
// not; a darker one gets the window colour when selected and otherwise its own colour, which makes
// the frame blend into the swatch.
TColor SwatchFrameColor(TColor Entry, bool Selected, TColor WindowColor) {
  // One channel above 192 is enough, so pure Blue (0, 0, 255) counts as bright although it looks
  // dark. The comparison is strict: Silver, with 192 in each channel, falls through to the next
  // line, while LightGrey with 211 gets black.
  if (RedOf(Entry) > 192 || GreenOf(Entry) > 192 || BlueOf(Entry) > 192) return clBlack;
  // For example, Navy (0, 0, 128) is framed in Navy when unselected and in WindowColor when
  // selected.
  return Selected ? WindowColor : Entry;
}
