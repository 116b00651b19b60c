#pragma once
// The peak-hour grid on screen: a child window that paints the grid model double-buffered and passes
// the mouse and the keys on to it. A double click on a legend swatch picks that status's colour.
#include <windows.h>

#include <functional>

#include "shell/HourDisplay.h"
#include "ui/win32/Canvas.h"
#include "ui/win32/Control.h"

class THourDisplay : public TWinControl, public TCustomHourDisplay {
public:
  THourDisplay();

  void Create(HWND Parent, const TRect& Bounds);
  // X = Y = 0 stands for the mouse's present position.
  bool CellAtPoint(int X, int Y, int& Day, int& Hour) const;
  // What WM_PAINT draws.
  void PaintTo(TCanvas& Target) override;
  // Asks for a colour preset with Color; true with the choice on OK. The system's colour dialogue
  // (full open, any colour) unless replaced.
  std::function<bool(TColor& Color)> OnPickColor;

protected:
  const wchar_t* WindowClassName() const override { return L"THourDisplay"; }
  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
  bool PickColor(TColor& Color);
  void DoubleClick(int X, int Y);
  TDIBBitmap FImage;
};
