/*
 * Keeps the panel's text, colours and width and tells the host when they change. New text is split
 * into lines, measured through the derived class's TextWidth and turned into a width before the
 * host is called, so its handler already sees the final size.
 */
#include "ui/InfoPanel.h"

#include <algorithm>

void TCustomInfoPanel::SetText(const std::string& Text) {
  FText = Text;
  AutoWidth();
  Invalidate();
}

std::vector<std::string> TCustomInfoPanel::Lines() const {
  std::vector<std::string> R;
  size_t Start = 0;
  // With <=, an empty text still yields one empty line.
  while (Start <= FText.size()) {
    size_t End = FText.find('\n', Start);
    if (End == std::string::npos) End = FText.size();
    std::string Line = FText.substr(Start, End - Start);
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    R.push_back(std::move(Line));
    Start = End + 1;
  }
  // A closing line break adds no empty line.
  if (R.size() > 1 && R.back().empty()) R.pop_back();
  return R;
}

void TCustomInfoPanel::SetColors(TColor Back, TColor TextColor, TColor Frame, TColor GradColor, bool Gradient) {
  FBackColor = Back;
  FTextColor = TextColor;
  FFrameColor = Frame;
  FGradColor = GradColor;
  FGradient = Gradient;
  Invalidate();
}

void TCustomInfoPanel::SetWidth(int Width) {
  if (Width == FWidth) return;
  FWidth = Width;
  Invalidate();
}

int TCustomInfoPanel::AutoWidthFor(int Widest, int Width) {
  const int W = Widest + 16;
  // At Width 100, a widest line of 90 gives 106 and the width stays 100; 95 gives 111, which is
  // taken.
  return Width - 10 <= W && W <= Width + 10 ? Width : W;
}

void TCustomInfoPanel::AutoWidth() {
  int Widest = 0;
  for (const auto& L : Lines()) Widest = std::max(Widest, TextWidth(L));
  FWidth = AutoWidthFor(Widest, FWidth);
}
