/*
 * Draws the panel into an off-screen bitmap and copies it to the target in one step. FMeasure is a
 * separate canvas, given the font at construction, so TextWidth does not depend on Paint.
 */
#include "ui/win32/InfoPanel.h"

#include <algorithm>

TInfoPanel::TInfoPanel() { FMeasure.Canvas().SetFont(Font); }

int TInfoPanel::TextWidth(const std::string& Text) const { return FMeasure.Canvas().TextExtent(Text).cx; }

void TInfoPanel::Paint(TCanvas& Target, const TRect& R) {
  const int W = R.Width(), H = R.Height();
  if (W <= 0 || H <= 0) return;
  FBitmap.SetSize(W, H);
  TCanvas& C = FBitmap.Canvas();
  const TRect All{0, 0, W, H};
  if (Gradient()) C.VerticalGradient(All, GradColor(), BackColor());
  else C.FillRect(All, BackColor());
  C.FrameRect(All, FrameColor());
  C.SetFont(Font);
  C.SetTextColor(TextColor());
  C.SetTransparentText();
  const int LineHeight = C.TextExtent("W").cy;
  int Top = 3;
  for (const auto& Line : Lines()) {
    // The last line is cut at the bottom margin: with H 40 and lines of 13, the third cell runs
    // from 29 to 37 and a fourth ends the loop.
    TRect Cell{3, Top, W - 3, std::min(Top + LineHeight, H - 3)};
    if (Cell.Height() <= 0) break;
    C.DrawText(Cell, Line, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    Top += LineHeight;
  }
  Target.Draw(R.Left, R.Top, FBitmap);
}
