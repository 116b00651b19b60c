#pragma once
// A horizontal bar the user drags up or down to share the height between the controls above and
// below it; the owner moves them in OnMoved.
#include <functional>

#include "ui/win32/Control.h"

class THorizontalSplitter : public TWinControl {
public:
  // Dy: pixels the bar was dragged since the last call (negative: up).
  std::function<void(int Dy)> OnMoved;
  void PaintTo(TCanvas& Target) override;

protected:
  const wchar_t* WindowClassName() const override { return L"THorizontalSplitter"; }
  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
  bool FDragging = false;
  int FLastY = 0;  // in screen coordinates
};
