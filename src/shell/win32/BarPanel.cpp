#include "shell/win32/BarPanel.h"

#include "shell/GraphWindowRules.h"

TBarPanel::TBarPanel()
    : FInMover(std::make_unique<TProgressBarMover>()), FOutMover(std::make_unique<TProgressBarMover>()) {
  for (TALProgressBar* B : {&FIn, &FOut}) {
    B->SetDirection(pdBottomToTop);
    B->SetShowBorder(false);
    B->SetPercentage(true);
    B->SetShowPosText(false);
    B->SetBarColorStyle(cs1Color);
    B->SetBackgroundColor(FBackColor);
    B->OnInvalidate = [this] { Invalidate(); };
  }
  FInMover->OnMove = [this](uint64_t V) {
    if (FVisible) FIn.SetPosition(V);
  };
  FOutMover->OnMove = [this](uint64_t V) {
    if (FVisible) FOut.SetPosition(V);
  };
}

// The bars are destroyed before the movers, so a handler left in place could reach a bar that is
// gone.
TBarPanel::~TBarPanel() {
  // A step still on its way finds nothing to move.
  FInMover->OnMove = nullptr;
  FOutMover->OnMove = nullptr;
}

void TBarPanel::CreateBars(int Width, int Height) {
  FWidth = Width;
  FHeight = Height;
  BarPanelBarRects(Width, Height, FInRect, FOutRect);
  FIn.SetSize(FInRect.Width(), FInRect.Height());
  FOut.SetSize(FOutRect.Width(), FOutRect.Height());
}

void TBarPanel::Paint(TCanvas& Target, const TRect& R) {
  if (!FVisible || R.Width() <= 0 || R.Height() <= 0) return;
  // The stored size starts at 0 by 0, so the first paint lays out the bars even if CreateBars was
  // never called.
  if (R.Width() != FWidth || R.Height() != FHeight) CreateBars(R.Width(), R.Height());
  // The background goes first, because in gradient mode the bars are transparent and let it show
  // through.
  if (FGradient) Target.VerticalGradient(R, FGradColor, FBackColor);
  else Target.FillRect(R, FBackColor);
  FIn.Paint(Target, R.Left + FInRect.Left, R.Top + FInRect.Top);
  FOut.Paint(Target, R.Left + FOutRect.Left, R.Top + FOutRect.Top);
}

void TBarPanel::SetVisible(bool V) {
  if (V == FVisible) return;
  FVisible = V;
  Invalidate();
}

void TBarPanel::SetBackColor(TColor V) {
  FBackColor = V;
  // The bars fill their own empty parts, so they need the panel's color as well.
  FIn.SetBackgroundColor(V);
  FOut.SetBackgroundColor(V);
  Invalidate();
}

void TBarPanel::SetGradient(bool V) {
  FGradient = V;
  FIn.SetTransparent(V);
  FOut.SetTransparent(V);
  Invalidate();
}

void TBarPanel::SetGradColor(TColor V) {
  FGradColor = V;
  Invalidate();
}

void TBarPanel::SetInMax(uint64_t V) {
  // FInMax starts at 100, so a first call with 100 does not reach the bar.
  if (V == FInMax) return;
  FInMax = V;
  FIn.SetMax(V);
}

void TBarPanel::SetOutMax(uint64_t V) {
  if (V == FOutMax) return;
  FOutMax = V;
  FOut.SetMax(V);
}
