// The colour lists' palette and the framing of their swatches.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ui/ColorBoxColors.h"

namespace {

// The search runs in palette order, so a colour listed under two names gives the earlier one. A
// colour outside the palette gives an empty string, which then fails a comparison with any real
// name.
std::string NameOf(TColor C) {
  for (const auto& E : ColorBoxPalette())
    if (E.Color == C) return E.Name;
  return "";
}

TEST(ColorBoxPalette, HoldsTheNamedColoursInHueOrder) {
  const auto& P = ColorBoxPalette();
  ASSERT_EQ(P.size(), 143u);
  std::set<std::string> Names;
  for (const auto& E : P) Names.insert(E.Name);
  EXPECT_EQ(Names.size(), 141u);  // LightSalmon and MediumSlateBlue come twice
  EXPECT_EQ(P.front().Name, "IndianRed");
  EXPECT_EQ(P[41].Name, "Amethyst");
  EXPECT_EQ(P.back().Name, "Black");
  // Red in the low byte.
  EXPECT_EQ(P[6].Name, "Red");
  EXPECT_EQ(P[6].Color, 0x0000FFu);
  // The blue byte is the high one, so the hex digits stand in reverse order to the web notation.
  EXPECT_EQ(P[41].Color, 0xCC6699u);  // #9966CC
}

TEST(ColorBoxPalette, TheDefaultGraphColoursAreEntries) {
  // The decimal values are colours with red in the low byte: 3107669 is 0x2F6B55, that is red
  // 0x55, green 0x6B and blue 0x2F.
  const std::pair<TColor, const char*> Defaults[] = {{14474460, "Gainsboro"}, {3107669, "DarkOliveGreen"},
                                                     {139, "DarkRed"},         {36095, "DarkOrange"},
                                                     {0, "Black"},             {12632256, "Silver"}};
  for (const auto& [Color, Name] : Defaults) EXPECT_EQ(NameOf(Color), Name);
}

TEST(ColorBoxPalette, StandardAndExtendedColoursFollow) {
  const auto& S = StandardAndExtendedColors();
  ASSERT_EQ(S.size(), 20u);
  EXPECT_EQ(S[0].Color, clBlack);
  EXPECT_EQ(S[15].Color, clWhite);
  // #A0A0A4: the colour value holds blue in its high byte.
  EXPECT_EQ(S[19].Name, std::string("Medium Gray"));
  EXPECT_EQ(S[19].Color, 0xA4A0A0u);
}

TEST(SwatchFrameColor, LightEntriesAreFramedDarkOnesNot) {
  const TColor Window = 0xFFFFFF, Dark = 0x00008B;
  EXPECT_EQ(SwatchFrameColor(clWhite, false, Window), clBlack);
  EXPECT_EQ(SwatchFrameColor(0xC1C1C1, true, Window), clBlack);  // one component above 192
  // Red alone at 0xC1, 193, is enough to count as light, although the other two components are 0.
  EXPECT_EQ(SwatchFrameColor(0x0000C1, false, Window), clBlack);
  EXPECT_EQ(SwatchFrameColor(0xC0C0C0, false, Window), 0xC0C0C0u);  // 192 itself is not light
  EXPECT_EQ(SwatchFrameColor(Dark, false, Window), Dark);
  // With the flag set, a dark entry gets the window colour passed in as its frame instead of its
  // own colour.
  EXPECT_EQ(SwatchFrameColor(Dark, true, Window), Window);
}

}  // namespace
