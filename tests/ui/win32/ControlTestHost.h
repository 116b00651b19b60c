#pragma once
// A hidden top-level window that holds a control under test, and the keeping of its picture for a
// person to look at: with TRAFNIX_SCREENSHOT_DIR set, Keep saves the picture there as a BMP file and
// shows the window for three seconds, long enough for scripts/screenshot.sh.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "ui/win32/Canvas.h"

class TControlTestHost {
public:
  TControlTestHost(const wchar_t* Caption, int Width, int Height)
      : FHandle(CreateWindowExW(0, L"STATIC", Caption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, Width, Height,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)) {}
  ~TControlTestHost() { DestroyWindow(FHandle); }
  TControlTestHost(const TControlTestHost&) = delete;
  TControlTestHost& operator=(const TControlTestHost&) = delete;
  HWND Handle() const { return FHandle; }

  // Shown windows receive the real pointer's moves while the messages are served: keep last.
  void Keep(TDIBBitmap& Picture, const std::string& Name) {
    const char* Dir = std::getenv("TRAFNIX_SCREENSHOT_DIR");
    if (!Dir) return;
    Picture.SetOpaqueAlpha();  // GDI leaves the alpha bytes as they were; viewers would honour them
    Picture.SaveToFile(std::string(Dir) + "/" + Name + ".bmp");
    ShowWindow(FHandle, SW_SHOW);
    for (DWORD End = GetTickCount() + 3000; GetTickCount() < End;) {
      MSG M;
      while (PeekMessageW(&M, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&M);
      Sleep(20);
    }
  }

private:
  HWND FHandle;
};
