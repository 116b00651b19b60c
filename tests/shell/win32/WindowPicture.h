#pragma once
// Saves what the screen shows of a window as a BMP file, for a person to look at.
#include <windows.h>

#include <string>

#include "ui/win32/Canvas.h"

inline void SaveWindowPicture(HWND Window, const std::string& FileName) {
  RECT R;
  GetWindowRect(Window, &R);
  TDIBBitmap Picture;
  Picture.SetSize(R.right - R.left, R.bottom - R.top);
  HDC Screen = GetDC(nullptr);
  BitBlt(Picture.DC(), 0, 0, Picture.Width(), Picture.Height(), Screen, R.left, R.top, SRCCOPY);
  ReleaseDC(nullptr, Screen);
  Picture.SetOpaqueAlpha();  // GDI leaves the alpha bytes as they were; viewers would honour them
  Picture.SaveToFile(FileName);
}
