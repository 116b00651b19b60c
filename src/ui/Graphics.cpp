#include "ui/Graphics.h"

#include "ui/HighDPI.h"

// The platform's part: the RGB value of a system colour index.
TColor SystemColorRGB(int Index);

TColor ColorToRGB(TColor Color) {
  if ((Color & 0xFF000000) == clSystemColor) return SystemColorRGB(Color & 0xFF) & 0xFFFFFF;
  return Color & 0xFFFFFF;
}

TColor LightenColor(TColor Color, int Percent) {
  const TColor C = ColorToRGB(Color);
  // A percentage outside 0..100 must not carry into the next channel.
  auto Up = [Percent](uint8_t X) -> TColor {
    const int V = X + MulDivRound(255 - X, Percent, 100);
    return V < 0 ? 0 : V > 255 ? 255 : V;
  };
  return Up(RedOf(C)) | Up(GreenOf(C)) << 8 | Up(BlueOf(C)) << 16;
}
