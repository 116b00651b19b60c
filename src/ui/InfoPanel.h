#pragma once
// The usage summary beside the graph without its drawing: a few lines of text in a small font, and a
// width that follows the widest line. The Windows control (ui/win32/InfoPanel.h) measures and paints.
#include <functional>
#include <string>
#include <vector>

#include "ui/Graphics.h"

class TCustomInfoPanel {
public:
  virtual ~TCustomInfoPanel() = default;

  // Asked for whenever what is shown or the width changes; the host lays out and repaints.
  std::function<void()> OnInvalidate;

  // Lines are separated by line breaks (CR LF or LF).
  void SetText(const std::string& Text);
  const std::string& Text() const { return FText; }
  std::vector<std::string> Lines() const;
  void SetColors(TColor Back, TColor TextColor, TColor Frame, TColor GradColor, bool Gradient);
  TColor BackColor() const { return FBackColor; }
  TColor TextColor() const { return FTextColor; }
  TColor FrameColor() const { return FFrameColor; }
  TColor GradColor() const { return FGradColor; }
  bool Gradient() const { return FGradient; }

  int Width() const { return FWidth; }
  void SetWidth(int Width);
  // The width for a widest line of Widest pixels: that plus 16, unless Width is within 10 of it,
  // so the panel does not twitch as the figures change.
  static int AutoWidthFor(int Widest, int Width);

  const TFontSpec Font{"Tahoma", 7};

protected:
  // Width of Text in the panel's font.
  virtual int TextWidth(const std::string& Text) const = 0;

private:
  void AutoWidth();
  void Invalidate() const {
    if (OnInvalidate) OnInvalidate();
  }
  std::string FText;
  TColor FBackColor = clWhite, FTextColor = clBlack, FFrameColor = 0xC0C0C0, FGradColor = 0xFFAAAA;
  bool FGradient = false;
  int FWidth = 100;
};
