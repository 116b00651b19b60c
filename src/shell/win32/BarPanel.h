#pragma once
// The two rate bars beside the graph, received at the left and sent at the right, each gliding to
// its new rate. A window-less panel that the graph window paints.
#include <cstdint>
#include <functional>
#include <memory>

#include "shell/ProgressBarMover.h"
#include "ui/win32/ALProgressBar.h"
#include "ui/win32/Canvas.h"

class TBarPanel {
public:
  // The movers start at once; a bar follows its mover only while the panel is visible.
  TBarPanel();
  ~TBarPanel();
  TBarPanel(const TBarPanel&) = delete;
  TBarPanel& operator=(const TBarPanel&) = delete;

  // Asked for whenever what is shown changes; the host repaints.
  std::function<void()> OnInvalidate;

  // Gives the bars their places in a panel of the given size.
  void CreateBars(int Width, int Height);
  void SetSize(int Width, int Height) { CreateBars(Width, Height); }
  void Paint(TCanvas& Target, const TRect& R);

  bool Visible() const { return FVisible; }
  void SetVisible(bool V);
  void SetBackColor(TColor V);
  // The bars' empty parts show the panel's gradient.
  void SetGradient(bool V);
  void SetGradColor(TColor V);
  void SetInColor(TColor V) { FIn.SetBarColor1(V); }
  void SetOutColor(TColor V) { FOut.SetBarColor1(V); }
  void SetInMax(uint64_t V);
  void SetOutMax(uint64_t V);
  void SetInTarget(uint64_t V) { FInMover->SetTarget(V); }
  void SetOutTarget(uint64_t V) { FOutMover->SetTarget(V); }

  const TALProgressBar& InBar() const { return FIn; }
  const TALProgressBar& OutBar() const { return FOut; }
  TProgressBarMover& InMover() { return *FInMover; }
  TProgressBarMover& OutMover() { return *FOutMover; }

private:
  void Invalidate() const {
    if (OnInvalidate) OnInvalidate();
  }
  // Declared first, so they go last: the bars are gone before the threads end.
  std::unique_ptr<TProgressBarMover> FInMover, FOutMover;
  TALProgressBar FIn, FOut;
  TRect FInRect, FOutRect;
  int FWidth = 0, FHeight = 0;
  bool FVisible = true;
  TColor FBackColor = clBtnFace, FGradColor = clWhite;
  bool FGradient = false;
  uint64_t FInMax = 100, FOutMax = 100;
};
