#pragma once
// A child control: a C++ object behind one child window of its own class, which it destroys with
// itself. Messages reach WndProc inside the exception barrier; painting goes to PaintTo.
#include <windows.h>

#include <string>

#include "ui/win32/Canvas.h"

class TWinControl {
public:
  TWinControl() = default;
  virtual ~TWinControl();
  TWinControl(const TWinControl&) = delete;
  TWinControl& operator=(const TWinControl&) = delete;

  // Makes the child window of Parent at Bounds (client coordinates of Parent), visible. Raises when
  // the window cannot be made.
  void CreateWnd(HWND Parent, const TRect& Bounds);
  HWND Handle() const { return FHandle; }
  void SetBounds(const TRect& Bounds);
  TRect ClientRect() const;
  void Invalidate();
  // What WM_PAINT draws over the whole client area; the background is not erased first.
  virtual void PaintTo(TCanvas& Target) {}

protected:
  // The window class, registered on first use with CS_DBLCLKS.
  virtual const wchar_t* WindowClassName() const = 0;
  // The default passes the message on to DefWindowProc.
  virtual LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam);

private:
  static LRESULT CALLBACK StdWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
  HWND FHandle = nullptr;
};
